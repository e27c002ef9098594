#pragma once
// A click or value-changed action set in scene data: a target component, a method of its reflected
// method table, and an optional argument (int, float, string or bool).
//
//   "onClick": [{"target": {"object": "menu", "component": "MainMenu"}, "method": "settingsButton"},
//               {"target": {"object": "menu", "component": "LoadingHandler"}, "method": "LoadLevel", "argument": 2}]
//
// A whole-number argument also serves a method taking a float. A binding without an argument on a
// value-changed event passes the control's new value when the method takes one.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

template <> struct Codec<MethodArg> {
    static void Read(JsonView j, MethodArg& v, LoadContext& ctx);
    static void Remap(MethodArg&, const RemapTable&) {}
};

struct EventBinding {
    Ref<Component> target;
    std::string method;
    MethodArg argument;

    static void Describe(Schema<EventBinding>& s);

    // Calls the method; false (with an error line) when the target is gone or the method does not fit.
    bool Invoke(const MethodArg& value = {}) const;
    // Empty when the binding can be called, else what is wrong with it.
    std::string Problem() const;
};

// Calls every binding in order; owner names the control in error lines.
void InvokeBindings(const std::vector<EventBinding>& bindings, const MethodArg& value = {});
// Makes the copies that calls run from ahead (depths deep, bindings long, their method names and
// string arguments with room for nameLength characters), so that a level's first presses and
// countdowns take nothing from the heap.
void KeepRoomForBindingCalls(std::size_t depths, std::size_t bindings, std::size_t nameLength);
// Logs one error per binding that cannot be called (controls check theirs when they wake).
// kind and name say whose bindings they are ("Button", its object's name); the line is built only for a broken one.
void ReportBrokenBindings(const std::vector<EventBinding>& bindings, const char* kind, const std::string& name, const char* event);

}  // namespace engine
