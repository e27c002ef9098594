/*
 * Turns one block of bytes into one call of a content, replay or settings reader. ReadOne splits
 * off the first byte to choose the reader; settings go through a real file in the scratch folder,
 * while the others share one JSON parse and get the document in memory.
 */
#include "ReaderFuzzEntry.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseClip.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/platform/InputRecording.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/timeline/TimelineAsset.h"

namespace readerfuzz {

using namespace engine;

namespace {

// Runs open, change, save and open again on a freshly emptied folder, so nothing from the previous
// input is left. The store is a shared singleton and is closed at the end for the next call.
void ReadSettings(std::string_view text, const std::string& scratch) {
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch + "/settings.json", std::ios::binary) << text;
    SettingsStore& store = SettingsStore::Get();
    store.Open(scratch);
    // What was read must be written so that it reads back the same way.
    SettingsStore::SetInt("FuzzTouched", 1);
    SettingsStore::Save();
    store.Open(scratch);
    store.Close();
}

}  // namespace

void ReadOne(const std::uint8_t* data, std::size_t size, const std::string& scratch) {
    if (size == 0) return;
    // The modulo makes every byte value usable: with seven readers, byte 9 gives 2, the PoseClip
    // reader.
    const auto reader = static_cast<Reader>(data[0] % static_cast<std::uint8_t>(Reader::Count));
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reader == Reader::Settings) {
        ReadSettings(text, scratch);
        return;
    }
    try {
        // Parsing sits inside the try, so text refused here ends as quietly as a document refused
        // by its reader.
        const json doc = ParseContentJson(text, "fuzz.json");
        switch (reader) {
            case Reader::Material: Material::FromJson(doc, "fuzz.json"); break;
            case Reader::Mesh: Mesh::FromJson(doc, "fuzz.json"); break;
            case Reader::PoseClip: PoseClip::FromJson(doc, "fuzz.json"); break;
            case Reader::AnimatorController: AnimatorController::FromJson(doc, "fuzz.json"); break;
            case Reader::Timeline: TimelineAsset::FromJson(doc, "fuzz.json"); break;
            case Reader::InputRecording: InputRecording::Parse(doc, "fuzz.json"); break;
            default: break;
        }
    } catch (const ContentError&) {
    }
}

}  // namespace readerfuzz
