#pragma once
// The wall-clock phases of one launch: from the application's start to the first frame in which
// the scene the start-up opens (or the scene named on the command line) takes input. Each phase is
// marked when it ends; the whole is written once, as one debug line of the log file, e.g.
//   [debug] Launch timeline (ms; began at steady clock 8123.456789 s): window 21.4, gl-context 48.0, …, interactive 231.7
// The begin time lets a harness that started the process add what came before the application ran
// (the process's creation and dynamic loading). Never in a trace: the figures are the machine's.
// Marks from other threads are kept too, named with "-beside" (a worker's end, off the main
// thread's path); the line is the main thread's, begun by Begin's thread.
#include <string_view>

namespace engine {

class LaunchTimeline {
public:
    // Starts a launch (again, in a process that runs several); earlier marks are dropped.
    static void Begin();
    // The phase called `phase` ends now (spaces become '-'). Ignored once the line is written.
    static void Mark(std::string_view phase);
    // A frame was shown while the scene of that index was active: the first frame is marked, and the
    // first shown of a scene other than the start-up scene (index 0) makes the next frame interactive.
    static void FrameShown(int activeSceneIndex);
    // A frame starts taking input: ends the launch if a scene past the start-up has been shown.
    static void FrameBegins();
    static bool finished();
};

}  // namespace engine
