/*
 * Keeps a table from hook kind name to factory, makes hooks from it, and supplies the empty
 * default callbacks that a hook inherits. Add and Create share one table, and Create stamps the
 * finished hook with the name it was looked up by.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include <map>

#include "engine/anim/ChangeAnimationInt.h"

namespace engine {

void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

namespace {
// Built on first use, because registrations run from static initialisers whose order across files
// is not fixed.
std::map<std::string, StateMachineBehaviourRegistry::Factory>& Factories() {
    // The engine's own hooks are always there, whatever the linker kept of their files.
    static std::map<std::string, StateMachineBehaviourRegistry::Factory> factories = [] {
        std::map<std::string, StateMachineBehaviourRegistry::Factory> m;
        m["ChangeAnimationInt"] = [](JsonView fields, LoadContext& ctx) {
            auto made = std::make_unique<ChangeAnimationInt>();
            // Null fields leave the hook at its member defaults.
            if (!fields.IsNull()) RecordInfo<ChangeAnimationInt>().ReadFields(made.get(), fields, ctx);
            return std::unique_ptr<StateMachineBehaviour>(std::move(made));
        };
        return m;
    }();
    return factories;
}
}  // namespace

bool StateMachineBehaviourRegistry::Add(const std::string& name, Factory factory) {
    // Registering a name again replaces the earlier factory, a built-in one included.
    Factories()[name] = std::move(factory);
    return true;
}

bool StateMachineBehaviourRegistry::Has(const std::string& name) { return Factories().count(name) > 0; }

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(const std::string& name, JsonView fields,
                                                                             LoadContext& ctx) {
    auto it = Factories().find(name);
    if (it == Factories().end()) return nullptr;
    auto made = it->second(fields, ctx);
    // A factory may return null; that null is passed on to the caller.
    if (made) made->_typeName = name;
    return made;
}

}  // namespace engine
