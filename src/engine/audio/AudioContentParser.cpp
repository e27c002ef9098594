/*
 * Turns JSON documents for synthesised sounds, looped music and a mixer into the engine's
 * definition structs, checking them on the way. Each JSON object is wrapped in a Reader that
 * carries the file name and field path, so bad content at any depth is thrown as an
 * AudioContentError naming both. The parse functions require an object and refuse unknown keys
 * before they read fields with their defaults and ranges. Music is read in order of dependence:
 * timing, instruments, patterns, and last the tracks that refer to them by name.
 */
#include "engine/audio/AudioContentParser.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioContentError.h"

namespace engine {
namespace {

using nlohmann::json;

// A view of one JSON object. It holds a reference, so the JSON must outlive the Reader. The typed
// getters fall back to their default only when the key is absent; a value that is present with the
// wrong type, null included, fails.
class Reader {
public:
    Reader(const json& j, std::string where, std::string path) : _j(j), _where(std::move(where)), _path(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        throw AudioContentError(_where + ": field '" + Join(field) + "': " + what);
    }
    // Path "layers[0]" and field "duty" give "layers[0].duty"; at the root the path is empty and
    // the field stands alone.
    std::string Join(const std::string& field) const { return _path.empty() ? field : _path + "." + field; }

    void ExpectObject() const {
        if (!_j.is_object()) throw AudioContentError(_where + ": " + (_path.empty() ? "the file" : "field '" + _path + "'") + ": expected an object");
    }
    // Without this check a misspelt optional key would go unnoticed and its default would be used.
    // Keys that are listed but not read, such as "description", are simply accepted.
    void OnlyKeys(std::initializer_list<const char*> keys) const {
        for (const auto& [k, v] : _j.items()) {
            bool known = false;
            for (const char* key : keys) known = known || k == key;
            if (!known) Fail(k, "unknown field");
        }
    }
    bool Has(const char* key) const { return _j.contains(key); }
    const json& At(const char* key) const { return _j.at(key); }

    // Both limits are allowed values. The finite test is separate because NaN would pass both
    // comparisons.
    float Number(const char* key, float def, float lo, float hi) const {
        if (!Has(key)) return def;
        const json& v = _j.at(key);
        if (!v.is_number()) Fail(key, "expected a number");
        const auto f = v.get<float>();
        if (!std::isfinite(f) || f < lo || f > hi) Fail(key, "expected a number from " + Fmt(lo) + " to " + Fmt(hi));
        return f;
    }
    // The range is compared as long long before narrowing, so a huge number fails instead of
    // wrapping into range. A number written 4.0 is refused too, since the JSON library stores it
    // as floating point.
    int Integer(const char* key, int def, int lo, int hi) const {
        if (!Has(key)) return def;
        const json& v = _j.at(key);
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
            Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.get<int>();
    }
    bool Bool(const char* key, bool def) const {
        if (!Has(key)) return def;
        if (!_j.at(key).is_boolean()) Fail(key, "expected true or false");
        return _j.at(key).get<bool>();
    }
    std::string String(const char* key, bool required, const std::string& def = {}) const {
        if (!Has(key)) {
            if (required) Fail(key, "missing; expected a text");
            return def;
        }
        if (!_j.at(key).is_string()) Fail(key, "expected a text");
        return _j.at(key).get<std::string>();
    }
    // Compares the text with the options in order and collects the names it passes, so that a
    // value matching none of them, or one that is not text, fails with the full list. Fail does
    // not return, hence no return after it.
    template <typename E>
    E Choice(const char* key, E def, std::initializer_list<std::pair<const char*, E>> options) const {
        if (!Has(key)) return def;
        const json& v = _j.at(key);
        std::string list;
        for (const auto& [n, e] : options) {
            if (v.is_string() && v.get<std::string>() == n) return e;
            list += (list.empty() ? "" : ", ") + std::string(n);
        }
        Fail(key, "expected one of " + list);
    }
    // A number, or a list of [seconds, value] points in time order.
    SynthCurve Curve(const char* key, float lo, float hi) const {
        // An absent key gives an empty curve, not a constant one; ParseLayer relies on this to
        // notice a missing "freq".
        SynthCurve c;
        if (!Has(key)) return c;
        const json& v = _j.at(key);
        const std::string expected = "expected a number from " + Fmt(lo) + " to " + Fmt(hi) + " or a list of [seconds, value] points";
        // Shared by the single number and the points, so both forms obey the same range.
        auto value = [&](const json& x) {
            if (!x.is_number() || !std::isfinite(x.get<float>()) || x.get<float>() < lo || x.get<float>() > hi) Fail(key, expected);
            return x.get<float>();
        };
        if (v.is_number()) return SynthCurve::Constant(value(v));
        if (!v.is_array() || v.empty()) Fail(key, expected);
        for (const json& p : v) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || p[0].get<float>() < 0.0f) Fail(key, expected);
            const float t = p[0].get<float>();
            // Equal times pass and only a step back fails: 0, 0.5, 0.5 is accepted, 0, 0.5, 0.4 is
            // not.
            if (!c.points.empty() && t < c.points.back().first) Fail(key, "points must be in time order");
            c.points.emplace_back(t, value(p[1]));
        }
        return c;
    }

    // Shortens a number for messages. to_string writes six decimals, so 0.5 comes as "0.500000"
    // and is cut to "0.5"; 120 becomes "120." and then loses the point. The point shields the
    // zeros of the whole part.
    static std::string Fmt(float f) {
        std::string s = std::to_string(f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const std::string& where() const { return _where; }

private:
    const json& _j;
    std::string _where;
    std::string _path;
};

SynthEcho ParseEcho(const Reader& parent, const char* key, const std::string& where, const std::string& path, float timeScale) {
    SynthEcho e;
    // Without the key the echo keeps the defaults of SynthEcho.
    if (!parent.Has(key)) return e;
    Reader r(parent.At(key), where, parent.Join(key));
    (void)path;
    r.ExpectObject();
    r.OnlyKeys({timeScale == 1.0f ? "time" : "beats", "feedback", "mix"});
    // The range applies to the number as written, before scaling: 1.5 beats with a scale of 0.5
    // are stored as 0.75 seconds.
    e.time = r.Number(timeScale == 1.0f ? "time" : "beats", 0.0f, 0.0f, timeScale == 1.0f ? 2.0f : 8.0f) * timeScale;
    e.feedback = r.Number("feedback", 0.3f, 0.0f, 0.9f);
    e.mix = r.Number("mix", 0.3f, 0.0f, 1.0f);
    return e;
}

// Returns a list even for a single pitch, so notes and chords have the same form for the caller.
// The field name serves only the error message.
std::vector<float> ParsePitch(const json& v, const Reader& r, const std::string& field) {
    auto one = [&](const json& x) {
        float hz = 0.0f;
        // A value that is neither text nor number leaves hz at 0, which the check below refuses.
        if (x.is_string()) hz = MusicSequencer::NoteHz(x.get<std::string>());
        else if (x.is_number()) hz = x.get<float>();
        // Written as a negated range so that NaN fails as well.
        if (!(hz > 0.0f && hz < 24000.0f)) r.Fail(field, "expected a note name such as \"C#4\", a frequency in Hz, or a list of them");
        return hz;
    };
    std::vector<float> out;
    if (v.is_array()) {
        if (v.empty()) r.Fail(field, "expected at least one note in the chord");
        for (const json& x : v) out.push_back(one(x));
    } else {
        out.push_back(one(v));
    }
    return out;
}

// Reads "notes", "grid" or both into one list, the notes first; the result is not sorted by step.
// A pattern with neither is valid and holds only its length in bars.
MusicPattern ParsePattern(const json& j, const std::string& where, const std::string& path, int stepsPerBar) {
    Reader r(j, where, path);
    r.ExpectObject();
    r.OnlyKeys({"bars", "notes", "grid"});
    MusicPattern p;
    p.bars = r.Integer("bars", 1, 1, 64);
    // Steps may be fractional and must lie below this end: 2 bars of 16 steps give 32, so 31.5 is
    // accepted and 32 is not.
    const float maxStep = static_cast<float>(p.bars * stepsPerBar);
    if (r.Has("notes")) {
        const json& notes = r.At("notes");
        if (!notes.is_array()) r.Fail("notes", "expected a list of [step, pitch, length, velocity?]");
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const json& n = notes[i];
            const std::string field = "notes[" + std::to_string(i) + "]";
            // Size and types are settled here, before the elements are read by index below. The
            // pitch in n[1] is left to ParsePitch.
            if (!n.is_array() || n.size() < 3 || n.size() > 4 || !n[0].is_number() || !n[2].is_number())
                r.Fail(field, "expected [step, pitch, length, velocity?]");
            MusicNote note;
            note.step = n[0].get<float>();
            note.hz = ParsePitch(n[1], r, field);
            note.length = n[2].get<float>();
            note.velocity = n.size() == 4 && n[3].is_number() ? n[3].get<float>() : 1.0f;
            if (note.step < 0.0f || note.step >= maxStep) r.Fail(field, "step must lie inside the pattern (0 to " + Reader::Fmt(maxStep) + ")");
            // A note may be longer than its pattern, up to four times its length: 64 steps for a
            // pattern of 16.
            if (!(note.length > 0.0f && note.length <= 4 * maxStep)) r.Fail(field, "length must be positive");
            if (!(note.velocity >= 0.0f && note.velocity <= 2.0f)) r.Fail(field, "velocity must be from 0 to 2");
            p.notes.push_back(note);
        }
    }
    if (r.Has("grid")) {
        const json& grid = r.At("grid");
        if (!grid.is_object()) r.Fail("grid", "expected an object of pitch: \"x...x...\" rows");
        // Each key is the pitch of one row. The row "X..x" puts notes at steps 0 and 3, with
        // velocities 1 and 0.75.
        for (const auto& [pitch, row] : grid.items()) {
            const std::string field = "grid." + pitch;
            if (!row.is_string()) r.Fail(field, "expected a text of steps (X accent, x hit, o ghost, . rest, | and spaces ignored)");
            // The key is wrapped as a JSON text to go through ParsePitch, so a row's pitch is read
            // as a note name, not as a number in Hz.
            const std::vector<float> hz = ParsePitch(json(pitch), r, field);
            int step = 0;
            for (char c : row.get<std::string>()) {
                // Separators are skipped before the step count, so "x...|x..." is 8 steps.
                if (c == '|' || c == ' ') continue;
                // A '.' or '-' leaves this at 0: the step is counted but no note is added.
                float velocity = 0.0f;
                if (c == 'X') velocity = 1.0f;
                else if (c == 'x') velocity = 0.75f;
                else if (c == 'o') velocity = 0.45f;
                else if (c != '.' && c != '-') r.Fail(field, std::string("unexpected character '") + c + "'");
                if (velocity > 0.0f) p.notes.push_back({static_cast<float>(step), hz, 1.0f, velocity});
                ++step;
            }
            // A row has to spell out the whole pattern, rests included, so a dropped character is
            // reported instead of shifting the rhythm.
            if (step != p.bars * stepsPerBar)
                r.Fail(field, "expected " + std::to_string(p.bars * stepsPerBar) + " steps, found " + std::to_string(step));
        }
    }
    return p;
}

}  // namespace

// Reads one layer for both effects and instruments. The path is used in messages and also decides,
// at the end, whether a frequency is required.
SynthLayer AudioContentParser::ParseLayer(const json& j, const std::string& where, const std::string& path) {
    Reader r(j, where, path);
    r.ExpectObject();
    r.OnlyKeys({"wave", "duty", "freq", "pitch", "transpose", "vibrato", "envelope", "length", "start", "gain", "pan", "drive",
                "unison", "spread", "filter"});
    SynthLayer l;
    l.wave = r.Choice<SynthWave>("wave", SynthWave::Sine,
                                 {{"sine", SynthWave::Sine}, {"triangle", SynthWave::Triangle}, {"square", SynthWave::Square},
                                  {"saw", SynthWave::Saw}, {"noise", SynthWave::Noise}, {"pink", SynthWave::Pink}});
    l.duty = r.Number("duty", 0.5f, 0.01f, 0.99f);
    l.freq = r.Curve("freq", 1.0f, 23000.0f);
    l.pitch = r.Curve("pitch", -96.0f, 96.0f);
    l.transpose = r.Number("transpose", 0.0f, -96.0f, 96.0f);
    // An empty "vibrato" object already sets rate 5 and depth 0.2; leaving the key out keeps the
    // layer's own initial values.
    if (r.Has("vibrato")) {
        Reader v(r.At("vibrato"), where, r.Join("vibrato"));
        v.ExpectObject();
        v.OnlyKeys({"rate", "depth"});
        l.vibratoRate = v.Number("rate", 5.0f, 0.0f, 50.0f);
        l.vibratoDepth = v.Number("depth", 0.2f, 0.0f, 24.0f);
    }
    if (r.Has("envelope")) {
        Reader e(r.At("envelope"), where, r.Join("envelope"));
        e.ExpectObject();
        e.OnlyKeys({"attack", "decay", "sustain", "release"});
        // The struct's initial values serve as defaults, so an envelope that gives only "attack"
        // keeps the other three.
        l.envelope.attack = e.Number("attack", l.envelope.attack, 0.0f, 10.0f);
        l.envelope.decay = e.Number("decay", l.envelope.decay, 0.0f, 30.0f);
        l.envelope.sustain = e.Number("sustain", l.envelope.sustain, 0.0f, 1.0f);
        l.envelope.release = e.Number("release", l.envelope.release, 0.0f, 30.0f);
    }
    l.length = r.Number("length", 0.0f, 0.0f, 60.0f);
    l.start = r.Number("start", 0.0f, 0.0f, 60.0f);
    l.gain = r.Number("gain", 1.0f, 0.0f, 8.0f);
    l.pan = r.Number("pan", 0.0f, -1.0f, 1.0f);
    l.drive = r.Number("drive", 0.0f, 0.0f, 1.0f);
    l.unison = r.Integer("unison", 1, 1, 8);
    l.spread = r.Number("spread", 0.0f, 0.0f, 200.0f);
    if (r.Has("filter")) {
        Reader f(r.At("filter"), where, r.Join("filter"));
        f.ExpectObject();
        f.OnlyKeys({"type", "cutoff", "q"});
        l.filter = f.Choice<SynthFilterType>("type", SynthFilterType::LowPass,
                                             {{"lowpass", SynthFilterType::LowPass}, {"highpass", SynthFilterType::HighPass},
                                              {"bandpass", SynthFilterType::BandPass}});
        // Curve would return an empty curve for an absent key, so the one field a filter cannot do
        // without is tested first.
        if (!f.Has("cutoff")) f.Fail("cutoff", "missing; expected a frequency in Hz or a list of [seconds, Hz] points");
        l.cutoff = f.Curve("cutoff", 10.0f, 23000.0f);
        l.q = f.Number("q", 0.7071f, 0.1f, 30.0f);
    }
    // Noise needs no frequency, and an instrument's layers may omit it because notes carry their
    // own pitch. Instruments are recognised by the path that ParseMusic builds, such as
    // "instruments.bass.layers[0]", so changing that text changes this rule.
    if (l.wave != SynthWave::Noise && l.wave != SynthWave::Pink && l.freq.empty() && path.find("instruments") == std::string::npos)
        r.Fail("freq", "missing; an effect's oscillator needs a frequency in Hz or a list of [seconds, Hz] points");
    return l;
}

SynthSound AudioContentParser::ParseSynth(const json& j, const std::string& where) {
    Reader r(j, where, "");
    r.ExpectObject();
    r.OnlyKeys({"name", "type", "description", "stereo", "gainDb", "normalise", "peakDb", "echo", "seed", "layers"});
    SynthSound s;
    s.name = r.String("name", true);
    s.stereo = r.Bool("stereo", false);
    s.gainDb = r.Number("gainDb", 0.0f, -80.0f, 24.0f);
    s.normalise = r.Bool("normalise", true);
    s.peakDb = r.Number("peakDb", -3.0f, -60.0f, 0.0f);
    s.echo = ParseEcho(r, "echo", where, "", 1.0f);
    // The upper limit is the largest int, and negative numbers are refused, so the cast keeps the
    // value.
    s.seed = static_cast<std::uint32_t>(r.Integer("seed", 0, 0, 2147483647));
    // The key is tested first because At would throw the JSON library's own exception, without
    // file and field, if it were absent.
    if (!r.Has("layers") || !r.At("layers").is_array() || r.At("layers").empty()) r.Fail("layers", "expected a list of at least one layer");
    const json& layers = r.At("layers");
    float seconds = 0.0f;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        s.layers.push_back(ParseLayer(layers[i], where, "layers[" + std::to_string(i) + "]"));
        // Layers overlap, so the sound ends with its latest layer: one that starts at 1 s and
        // lasts 2 s makes it 3 s, whatever shorter ones do.
        seconds = std::max(seconds, s.layers.back().start + SynthRenderer::LayerDuration(s.layers.back(), -1.0f));
    }
    if (seconds > 30.0f) r.Fail("layers", "the sound lasts " + Reader::Fmt(seconds) + " s; effects last at most 30 s");
    return s;
}

// Builds the definition step by step, and later steps use what earlier ones stored, so the order
// of the blocks matters. Any failure throws and the partly built definition is dropped.
MusicDefinition AudioContentParser::ParseMusic(const json& j, const std::string& where) {
    Reader r(j, where, "");
    r.ExpectObject();
    r.OnlyKeys({"name", "type", "description", "tempo", "beatsPerBar", "stepsPerBeat", "swing", "bars", "peakDb", "instruments", "patterns", "tracks"});
    MusicDefinition m;
    m.name = r.String("name", true);
    // The lower limit also keeps the later division by the tempo away from zero. All timing fields
    // have to be set before LoopSeconds is called on the definition.
    m.tempo = r.Number("tempo", 120.0f, 20.0f, 400.0f);
    m.beatsPerBar = r.Integer("beatsPerBar", 4, 1, 16);
    m.stepsPerBeat = r.Integer("stepsPerBeat", 4, 1, 16);
    m.swing = r.Number("swing", 0.0f, 0.0f, 0.5f);
    if (!r.Has("bars")) r.Fail("bars", "missing; expected the loop's length in bars");
    // The default 0 is never used, since an absent key has failed just above; a written 0 fails
    // the range.
    m.bars = r.Integer("bars", 0, 1, 256);
    m.peakDb = r.Number("peakDb", -1.0f, -60.0f, 0.0f);
    // A loop is held in memory whole (about 0.4 MB a second), so a slip of tempo or bars must
    // not ask for gigabytes.
    if (MusicSequencer::LoopSeconds(m) > 120.0f)
        r.Fail("bars", "the loop lasts " + Reader::Fmt(MusicSequencer::LoopSeconds(m)) + " s at this tempo; at most 120 s");
    // 4 beats of 4 steps make 16 steps, the unit in which patterns are measured.
    const int stepsPerBar = m.beatsPerBar * m.stepsPerBeat;

    // An empty object passes here, but at least one track is required below and it must name an
    // instrument, so such a file still fails.
    if (!r.Has("instruments") || !r.At("instruments").is_object()) r.Fail("instruments", "expected an object of name: {\"layers\": [...]}");
    for (const auto& [name, inst] : r.At("instruments").items()) {
        const std::string path = "instruments." + name;
        Reader ir(inst, where, path);
        ir.ExpectObject();
        ir.OnlyKeys({"layers"});
        if (!ir.Has("layers") || !ir.At("layers").is_array() || ir.At("layers").empty()) ir.Fail("layers", "expected a list of at least one layer");
        auto& layers = m.instruments[name];
        for (std::size_t i = 0; i < ir.At("layers").size(); ++i)
            layers.push_back(ParseLayer(ir.At("layers")[i], where, path + ".layers[" + std::to_string(i) + "]"));
    }
    if (!r.Has("patterns") || !r.At("patterns").is_object()) r.Fail("patterns", "expected an object of name: pattern");
    // Patterns are complete before the tracks are read, because a track looks up their names and
    // adds up their bars.
    for (const auto& [name, pattern] : r.At("patterns").items())
        m.patterns[name] = ParsePattern(pattern, where, "patterns." + name, stepsPerBar);

    if (!r.Has("tracks") || !r.At("tracks").is_array() || r.At("tracks").empty()) r.Fail("tracks", "expected a list of at least one track");
    const json& tracks = r.At("tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Reader tr(tracks[i], where, "tracks[" + std::to_string(i) + "]");
        tr.ExpectObject();
        tr.OnlyKeys({"instrument", "sequence", "gainDb", "pan", "echo"});
        MusicTrack t;
        t.instrument = tr.String("instrument", true);
        // Reported here, where the message can still name the track.
        if (!m.instruments.count(t.instrument)) tr.Fail("instrument", "no instrument '" + t.instrument + "'");
        t.gainDb = tr.Number("gainDb", 0.0f, -80.0f, 24.0f);
        t.pan = tr.Number("pan", 0.0f, -1.0f, 1.0f);
        // The scale is the length of one beat in seconds: 0.5 at tempo 120.
        t.echo = ParseEcho(tr, "echo", where, "", 60.0f / m.tempo);
        if (!tr.Has("sequence") || !tr.At("sequence").is_array()) tr.Fail("sequence", "expected a list of pattern names");
        // Adds up the track's length: with a pattern "a" of 2 bars, the sequence "a", "a", "-"
        // lasts 5 bars.
        int bars = 0;
        for (const json& p : tr.At("sequence")) {
            if (!p.is_string()) tr.Fail("sequence", "expected a list of pattern names");
            const auto name = p.get<std::string>();
            // "-" stands for one bar without a pattern. It is handled before the lookup and kept
            // in the sequence, so the following patterns hold their place.
            if (name == "-") { ++bars; t.sequence.push_back(name); continue; }
            auto it = m.patterns.find(name);
            if (it == m.patterns.end()) tr.Fail("sequence", "no pattern '" + name + "'");
            bars += it->second.bars;
            t.sequence.push_back(name);
        }
        // Each track must fill the loop exactly, neither shorter nor longer. An empty sequence
        // counts 0 bars and fails too, as the loop has at least one.
        if (bars != m.bars)
            tr.Fail("sequence", "lasts " + std::to_string(bars) + " bars; the loop is " + std::to_string(m.bars) + " bars");
        m.tracks.push_back(std::move(t));
    }
    return m;
}

// Checks form and ranges only. The parent of a group, the group of an exposed value and the start
// snapshot are stored as names and are not looked up here.
AudioMixerDefinition AudioContentParser::ParseMixer(const json& j, const std::string& where) {
    Reader r(j, where, "");
    r.ExpectObject();
    r.OnlyKeys({"name", "description", "groups", "exposed", "snapshots", "start"});
    AudioMixerDefinition d;
    d.name = r.String("name", false, "Main");
    d.startSnapshot = r.String("start", false);
    if (!r.Has("groups") || !r.At("groups").is_array() || r.At("groups").empty()) r.Fail("groups", "expected a list of groups, the master first");
    for (std::size_t i = 0; i < r.At("groups").size(); ++i) {
        Reader g(r.At("groups")[i], where, "groups[" + std::to_string(i) + "]");
        g.ExpectObject();
        g.OnlyKeys({"name", "parent", "filters"});
        // The values are matched to the struct's members by position, so their order here must
        // follow its declaration. Braces evaluate from left to right, so a missing name is
        // reported first.
        d.groups.push_back({g.String("name", true), g.String("parent", false), g.Bool("filters", false)});
    }
    if (r.Has("exposed")) {
        if (!r.At("exposed").is_array()) r.Fail("exposed", "expected a list of {name, group}");
        for (std::size_t i = 0; i < r.At("exposed").size(); ++i) {
            Reader e(r.At("exposed")[i], where, "exposed[" + std::to_string(i) + "]");
            e.ExpectObject();
            e.OnlyKeys({"name", "group", "value"});
            // The value uses the same range as a snapshot's volume, -80 to 20, and is 0 when left
            // out.
            d.exposed.push_back({e.String("name", true), e.String("group", true), e.Number("value", 0.0f, -80.0f, 20.0f)});
        }
    }
    if (r.Has("snapshots")) {
        if (!r.At("snapshots").is_array()) r.Fail("snapshots", "expected a list of snapshots");
        for (std::size_t i = 0; i < r.At("snapshots").size(); ++i) {
            const std::string path = "snapshots[" + std::to_string(i) + "]";
            Reader s(r.At("snapshots")[i], where, path);
            s.ExpectObject();
            s.OnlyKeys({"name", "groups"});
            // Starts with no group settings; a snapshot without "groups" is stored that way.
            AudioMixerDefinition::Snapshot snap{s.String("name", true), {}};
            if (s.Has("groups")) {
                if (!s.At("groups").is_object()) s.Fail("groups", "expected an object of group name: settings");
                for (const auto& [name, settings] : s.At("groups").items()) {
                    Reader g(settings, where, path + ".groups." + name);
                    g.ExpectObject();
                    g.OnlyKeys({"volume", "lowpass", "highpass"});
                    // A group listed in a snapshot gets all three settings: {"volume": -6} also
                    // stores lowpass 22000 and highpass 10, the widest ends of their ranges. A
                    // group that is not listed gets no entry.
                    snap.groups[name] = {g.Number("volume", 0.0f, -80.0f, 20.0f), g.Number("lowpass", 22000.0f, 20.0f, 22000.0f),
                                         g.Number("highpass", 10.0f, 10.0f, 20000.0f)};
                }
            }
            d.snapshots.push_back(std::move(snap));
        }
    }
    return d;
}

}  // namespace engine
