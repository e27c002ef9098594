/*
 * Connects a browser script node to the mixer. The node's callback calls the exported C function,
 * which reaches the device through a global pointer, and the interleaved result is copied into the
 * page's separate channel buffers. The global allows one device at a time.
 */
#include "engine/audio/web/WebAudioDevice.h"

#include <emscripten.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {
engine::WebAudioDevice* gDevice = nullptr;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE float* pd_web_audio_render(int frames) { return gDevice ? gDevice->Render(frames) : nullptr; }
}

// clang-format off
EM_JS(int, pd_web_audio_open, (int rate, int channels), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try { ctx = new Context({sampleRate: rate}); } catch (e) { return 0; }
    var node = ctx.createScriptProcessor(2048, 0, channels);
    node.onaudioprocess = function(ev) {
        var out = ev.outputBuffer, frames = out.length;
        var ptr = Module._pd_web_audio_render(frames);
        for (var c = 0; c < channels; ++c) {
            var data = out.getChannelData(c);
            // Without a device the output is filled with silence.
            if (!ptr) { data.fill(0); continue; }
            // The pointer is a byte address, while HEAPF32 is indexed in 4-byte floats; adding c
            // picks the channel within the first frame.
            var base = (ptr >> 2) + c;
            for (var i = 0; i < frames; ++i) data[i] = HEAPF32[base + i * channels];
        }
    };
    node.connect(ctx.destination);
    var resume = function() { if (ctx.state !== 'running') ctx.resume(); };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(t) { document.addEventListener(t, resume, true); });
    Module.pdAudio = {ctx: ctx, node: node};
    return 1;
});
EM_JS(void, pd_web_audio_close, (), {
    if (!Module.pdAudio) return;
    Module.pdAudio.node.disconnect();
    Module.pdAudio.ctx.close();
    Module.pdAudio = null;
});
// clang-format on

namespace engine {

std::unique_ptr<WebAudioDevice> WebAudioDevice::Open(AudioMixer& mixer, std::string& error) {
    std::unique_ptr<WebAudioDevice> device(new WebAudioDevice(mixer));
    gDevice = device.get();
    if (!pd_web_audio_open(kAudioSampleRate, AudioMixer::kChannels)) {
        gDevice = nullptr;
        error = "this page has no Web Audio";
        // Destroying the device here also calls the close function, which returns early as no
        // context was stored.
        return nullptr;
    }
    return device;
}

WebAudioDevice::~WebAudioDevice() {
    // The node is disconnected before the global is cleared and the buffer freed.
    pd_web_audio_close();
    if (gDevice == this) gDevice = nullptr;
}

float* WebAudioDevice::Render(int frames) {
    // The returned pointer holds until the next call, which may reallocate the buffer.
    _buffer.resize(std::size_t(frames) * AudioMixer::kChannels);
    _mixer.Render(_buffer.data(), frames);
    return _buffer.data();
}

}  // namespace engine
