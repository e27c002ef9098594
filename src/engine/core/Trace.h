#pragma once
// The frame trace: one JSON line per frame with fixed keys (frame, time, timeScale, scene, log,
// objects) and the keys subsystems add. Nothing machine-dependent goes into it. The file it goes to
// is TraceFile; game code adds keys through TraceFields.
#include <functional>
#include <string>

#include "engine/core/ContentJson.h"

namespace engine {

class Trace {
public:
    using Field = std::function<void(json& line)>;
    // A subsystem adds its keys through a writer that fills them into the frame's line.
    static void AddWriter(const std::string& name, Field writer);
    static void RemoveWriter(const std::string& name);
    // Builds this frame's line (also used by tests without a file) and writes it to the trace
    // file when that is open.
    static json WriteFrame();
};

}  // namespace engine
