/*
 * Turns a template into a ready trick segment by instantiating it, finding the TrickSegment on the
 * copy and creating that. After either error trickSegment is empty, so callers must test it before
 * use.
 */
#include "tricks/TrickSegmentData.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "tricks/TrickSegment.h"

namespace game {

using namespace engine;

void TrickSegmentData::Describe(Schema<TrickSegmentData>& s) {
    s.Field("_trickSegmentTemplate", &TrickSegmentData::_trickSegmentTemplate);
}

void TrickSegmentData::OnCreate() {
    if (!_trickSegmentTemplate) {
        Log::Error("TrickSegmentData: no _trickSegmentTemplate; this trick segment cannot be played.");
        return;
    }
    GameObject* instance = Instantiate(_trickSegmentTemplate.Get());
    _instance = instance;
    trickSegment = instance->GetComponent<TrickSegment>();
    if (!trickSegment) {
        Log::Error("TrickSegmentData: the template \"" + instance->name + "\" has no TrickSegment; this trick segment cannot be played.");
        // TrickSegment::OnCreate would have deactivated the object; without a segment it has to be
        // done here.
        instance->SetActive(false);
        return;
    }
    trickSegment->OnCreate();
}

}  // namespace game
