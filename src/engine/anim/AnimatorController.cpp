/*
 * Turns a JSON document into a controller in which parameter and state names have become indices.
 * Parameters are read first, then the names of the states, then the state bodies with their
 * blends, transitions and hooks, because each stage looks up names that an earlier one stored. One
 * load context travels through the stages, and its object and field path are updated ahead of the
 * checks so that a failure names the right spot. Code after a Fail call relies on it not
 * returning. A constant at the end registers the loader with Assets during static initialisation.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <set>

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"

namespace engine {

// Compares names exactly and case-sensitively, and gives -1 when none matches. Blends and
// conditions store the returned index, so reordering or removing parameters after parsing would
// make them point at the wrong entry.
int AnimatorController::FindParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// During parsing this sees only the states added so far, which is how ReadStateNames notices a
// repeated name. Transitions and defaultState keep the index it returns.
int AnimatorController::FindState(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Holds the document by reference, so the JSON has to outlive the parser. The Read methods write
// into _c and describe their position in _ctx, so they depend on the order in which Run calls
// them.
class Parser {
public:
    Parser(const json& doc, const std::string& file) : _doc(doc) {
        _ctx.file = file;
        _ctx.object = "animator controller";
    }

    std::shared_ptr<AnimatorController> Run() {
        if (!_doc.is_object()) _ctx.Fail("an animator controller: an object with \"parameters\" and \"states\"", _doc);
        CheckKnownKeys(_doc, {"parameters", "states", "defaultState", "anyStateTransitions"}, _ctx, "an animator controller");
        _c = std::make_shared<AnimatorController>();
        ReadParameters();
        // The state list reaches its full size here, before a body is read. That lets the first
        // state name the third as its destination, and it keeps the reference passed to ReadState
        // valid, since growing the vector later could move its elements.
        ReadStateNames();
        const json& states = JsonMember(_doc, "states");
        for (std::size_t i = 0; i < states.size(); ++i) ReadState(states[i], _c->states[i]);
        // ReadState leaves the context naming the last state, so it is set back before the
        // controller-wide fields are checked.
        _ctx.object = "animator controller";
        _ctx.fieldPath = {"anyStateTransitions"};
        const json& any = JsonMember(_doc, "anyStateTransitions");
        if (!any.is_null()) {
            if (!any.is_array()) _ctx.Fail("a list of transitions", any);
            for (std::size_t i = 0; i < any.size(); ++i) {
                _ctx.fieldPath = {"anyStateTransitions", IndexPathPart(i)};
                _c->anyStateTransitions.push_back(ReadTransition(any[i], true));
            }
        }
        _ctx.fieldPath = {"defaultState"};
        const json& def = JsonMember(_doc, "defaultState");
        // With no default given, defaultState keeps index 0, the first state listed, which exists
        // because ReadStateNames refuses an empty list.
        if (!def.is_null()) {
            if (!def.is_string() || _c->FindState(def.get<std::string>()) < 0) _ctx.Fail("the name of a state", def);
            _c->defaultState = _c->FindState(def.get<std::string>());
        }
        _c->path = _ctx.file;
        return _c;
    }

private:
    void ReadParameters() {
        _ctx.fieldPath = {"parameters"};
        const json& list = JsonMember(_doc, "parameters");
        if (list.is_null()) return;
        if (!list.is_array()) _ctx.Fail("a list of parameters", list);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& p = list[i];
            _ctx.fieldPath = {"parameters", IndexPathPart(i)};
            if (!p.is_object()) _ctx.Fail("a parameter {\"name\", \"type\", \"default\"}", p);
            CheckKnownKeys(p, {"name", "type", "default"}, _ctx, "a parameter");
            AnimatorParameter param;
            if (!JsonMember(p, "name").is_string() || JsonMember(p, "name").get<std::string>().empty()) {
                _ctx.fieldPath.push_back("name");
                _ctx.Fail("a parameter name", JsonMember(p, "name"));
            }
            param.name = p["name"].get<std::string>();
            // insert reports false in second when the name is already in the set. A repeated
            // parameter could never be reached by name, as FindParameter stops at the first match.
            if (!seen.insert(param.name).second) {
                _ctx.fieldPath.push_back("name");
                _ctx.Fail("a parameter name not used before", p["name"]);
            }
            const json& type = JsonMember(p, "type");
            const std::string t = type.is_string() ? type.get<std::string>() : std::string();
            _ctx.fieldPath.push_back("type");
            if (t == "float") param.type = AnimatorParameterType::Float;
            else if (t == "int") param.type = AnimatorParameterType::Int;
            else if (t == "bool") param.type = AnimatorParameterType::Bool;
            else if (t == "trigger") param.type = AnimatorParameterType::Trigger;
            else _ctx.Fail("\"float\", \"int\", \"bool\" or \"trigger\"", type);
            _ctx.fieldPath.back() = "default";
            const json& d = JsonMember(p, "default");
            if (!d.is_null()) {
                // The default has to suit the declared kind: 1 is accepted for a float, while 0.5
                // is refused for an int. Only the field of that kind is written and the other two
                // keep their initial values.
                switch (param.type) {
                    case AnimatorParameterType::Float:
                        if (!d.is_number()) _ctx.Fail("a number", d);
                        param.defaultFloat = d.get<float>();
                        break;
                    case AnimatorParameterType::Int:
                        if (!d.is_number_integer()) _ctx.Fail("an integer", d);
                        param.defaultInt = d.get<int>();
                        break;
                    case AnimatorParameterType::Bool:
                    case AnimatorParameterType::Trigger:
                        if (!d.is_boolean()) _ctx.Fail("true or false", d);
                        param.defaultBool = d.get<bool>();
                        break;
                }
            }
            _c->parameters.push_back(param);
        }
    }

    void ReadStateNames() {
        _ctx.fieldPath = {"states"};
        const json& states = JsonMember(_doc, "states");
        if (!states.is_array() || states.empty()) _ctx.Fail("a non-empty list of states", states);
        for (std::size_t i = 0; i < states.size(); ++i) {
            _ctx.fieldPath = {"states", IndexPathPart(i)};
            const json& s = states[i];
            if (!s.is_object()) _ctx.Fail("a state object", s);
            const json& name = JsonMember(s, "name");
            if (!name.is_string() || name.get<std::string>().empty()) {
                _ctx.fieldPath.push_back("name");
                _ctx.Fail("a state name", name);
            }
            if (_c->FindState(name.get<std::string>()) >= 0) {
                _ctx.fieldPath.push_back("name");
                _ctx.Fail("a state name not used before", name);
            }
            _c->states.emplace_back().name = name.get<std::string>();
        }
    }

    // Expects the caller to have set the field path. A ContentError from the clip is caught and
    // reported again through _ctx, so the message names the controller's state and field and
    // carries the clip's own error text after it.
    std::shared_ptr<PoseClip> LoadClip(const json& j) {
        if (!j.is_string()) _ctx.Fail("a pose clip path", j);
        try {
            return Assets::Load<PoseClip>(j.get<std::string>());
        } catch (const ContentError& e) {
            _ctx.Fail(std::string("a loadable pose clip: ") + e.what());
        }
    }

    void ReadState(const json& s, AnimatorStateDef& state) {
        _ctx.object = "state \"" + state.name + "\"";
        // The object already names the state, so paths inside it start afresh: an error points at
        // clip rather than at states, 2, clip.
        _ctx.fieldPath.clear();
        CheckKnownKeys(s, {"name", "clip", "blend", "speed", "loop", "transitions", "behaviours"}, _ctx, "a state");
        const json& clip = JsonMember(s, "clip");
        const json& blend = JsonMember(s, "blend");
        // Giving neither is accepted and leaves a state with no pose source of its own.
        if (!clip.is_null() && !blend.is_null()) _ctx.Fail("either \"clip\" or \"blend\", not both", s);
        if (!clip.is_null()) {
            _ctx.fieldPath = {"clip"};
            state.clip = LoadClip(clip);
        }
        if (!blend.is_null()) ReadBlend(blend, state);
        _ctx.fieldPath = {"speed"};
        if (const json& sp = JsonMember(s, "speed"); !sp.is_null()) {
            if (!sp.is_number() || !std::isfinite(sp.get<float>())) _ctx.Fail("a number", sp);
            state.speed = sp.get<float>();
        }
        _ctx.fieldPath = {"loop"};
        // An explicit loop wins, then the single clip's own setting, and a state without a single
        // clip keeps the default of true. The clip therefore has to be loaded before this point.
        if (const json& lp = JsonMember(s, "loop"); !lp.is_null()) {
            if (!lp.is_boolean()) _ctx.Fail("true or false", lp);
            state.loop = lp.get<bool>();
        } else if (state.clip) {
            state.loop = state.clip->loop;
        }
        _ctx.fieldPath = {"transitions"};
        if (const json& tr = JsonMember(s, "transitions"); !tr.is_null()) {
            if (!tr.is_array()) _ctx.Fail("a list of transitions", tr);
            for (std::size_t i = 0; i < tr.size(); ++i) {
                _ctx.fieldPath = {"transitions", IndexPathPart(i)};
                state.transitions.push_back(ReadTransition(tr[i], false));
            }
        }
        _ctx.fieldPath = {"behaviours"};
        if (const json& hooks = JsonMember(s, "behaviours"); !hooks.is_null()) {
            if (!hooks.is_array()) _ctx.Fail("a list of state behaviours", hooks);
            for (std::size_t i = 0; i < hooks.size(); ++i) {
                _ctx.fieldPath = {"behaviours", IndexPathPart(i)};
                const json& h = hooks[i];
                if (!h.is_object() || !JsonMember(h, "type").is_string()) _ctx.Fail("a state behaviour {\"type\", \"fields\"}", h);
                CheckKnownKeys(h, {"type", "fields"}, _ctx, "a state behaviour");
                HookSpec spec{h["type"].get<std::string>(), JsonValue(JsonMember(h, "fields"))};
                if (!StateMachineBehaviourRegistry::Has(spec.type)) _ctx.Fail("a registered state behaviour type", h["type"]);
                if (const JsonView fields = spec.fields.view(); !fields.IsNull() && !fields.IsObject()) {
                    _ctx.fieldPath.push_back("fields");
                    _ctx.Fail("an object of fields", fields);
                }
                // Built once here so that a bad field is reported while loading, not at play time.
                _ctx.component = spec.type;
                // From here errors are located by the hook's type and a path within its own
                // fields, so the path through the state is dropped. The next pass of the loop sets
                // it again.
                _ctx.fieldPath.clear();
                StateMachineBehaviourRegistry::Create(spec.type, spec.fields.view(), _ctx);
                // Left set, the component would be attached to errors from later hooks and states
                // that have nothing to do with this type.
                _ctx.component.clear();
                state.behaviours.push_back(std::move(spec));
            }
        }
    }

    void ReadBlend(const json& b, AnimatorStateDef& state) {
        _ctx.fieldPath = {"blend"};
        if (!b.is_object()) _ctx.Fail("a blend {\"parameter\", \"clips\"}", b);
        CheckKnownKeys(b, {"parameter", "clips"}, _ctx, "a blend");
        _ctx.fieldPath = {"blend", "parameter"};
        const json& p = JsonMember(b, "parameter");
        const int index = p.is_string() ? _c->FindParameter(p.get<std::string>()) : -1;
        // The index test comes first, so a failed lookup is never used to index the parameter
        // list.
        if (index < 0 || _c->parameters[static_cast<std::size_t>(index)].type != AnimatorParameterType::Float)
            _ctx.Fail("the name of a float parameter", p);
        state.blendParameter = index;
        _ctx.fieldPath = {"blend", "clips"};
        const json& clips = JsonMember(b, "clips");
        if (!clips.is_array() || clips.empty()) _ctx.Fail("a non-empty list of {\"clip\", \"threshold\"}", clips);
        for (std::size_t i = 0; i < clips.size(); ++i) {
            _ctx.fieldPath = {"blend", "clips", IndexPathPart(i)};
            const json& c = clips[i];
            if (!c.is_object()) _ctx.Fail("a {\"clip\", \"threshold\"} object", c);
            CheckKnownKeys(c, {"clip", "threshold"}, _ctx, "a blended clip");
            BlendChild child;
            _ctx.fieldPath.push_back("threshold");
            if (!JsonMember(c, "threshold").is_number()) _ctx.Fail("a number", JsonMember(c, "threshold"));
            child.threshold = c["threshold"].get<float>();
            // Thresholds must rise strictly, which keeps the list sorted and gives each clip its
            // own point: -1, 0, 1 is accepted, and -1, 0, 0 fails at the third clip.
            if (!state.blend.empty() && child.threshold <= state.blend.back().threshold)
                _ctx.Fail("a threshold above the previous clip's", c["threshold"]);
            _ctx.fieldPath.back() = "clip";
            child.clip = LoadClip(JsonMember(c, "clip"));
            state.blend.push_back(std::move(child));
        }
    }

    // Needs the state names and parameters to be known already. Appends to the field path while it
    // works and restores the caller's path before returning.
    AnimatorTransition ReadTransition(const json& t, bool fromAnyState) {
        if (!t.is_object()) _ctx.Fail("a transition object", t);
        // canTransitionToSelf is a known key for any-state transitions alone; on a state's own
        // transition it counts as unknown, so the flag stays false there.
        if (fromAnyState)
            CheckKnownKeys(t, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, _ctx, "a transition");
        else
            CheckKnownKeys(t, {"to", "conditions", "exitTime", "duration"}, _ctx, "a transition");
        AnimatorTransition tr;
        const auto base = _ctx.fieldPath;
        _ctx.fieldPath.push_back("to");
        const json& to = JsonMember(t, "to");
        tr.destination = to.is_string() ? _c->FindState(to.get<std::string>()) : -1;
        if (tr.destination < 0) _ctx.Fail("the name of a state", to);
        _ctx.fieldPath.back() = "exitTime";
        if (const json& e = JsonMember(t, "exitTime"); !e.is_null()) {
            if (!e.is_number() || e.get<float>() < 0.0f) _ctx.Fail("a normalised time of 0 or more", e);
            // exitTime holds 1 even when content gives none, so this flag is what records that the
            // key was there. Values above 1 are accepted: 2.5 means two and a half passes.
            tr.hasExitTime = true;
            tr.exitTime = e.get<float>();
        }
        _ctx.fieldPath.back() = "duration";
        if (const json& d = JsonMember(t, "duration"); !d.is_null()) {
            // Negating >= refuses NaN as well as negative numbers, and isfinite refuses infinity.
            if (!d.is_number() || !(d.get<float>() >= 0.0f) || !std::isfinite(d.get<float>())) _ctx.Fail("seconds, 0 or more", d);
            tr.duration = d.get<float>();
        }
        _ctx.fieldPath.back() = "canTransitionToSelf";
        if (const json& self = JsonMember(t, "canTransitionToSelf"); !self.is_null()) {
            if (!self.is_boolean()) _ctx.Fail("true or false", self);
            tr.canTransitionToSelf = self.get<bool>();
        }
        _ctx.fieldPath.back() = "conditions";
        const json& conds = JsonMember(t, "conditions");
        if (!conds.is_null()) {
            if (!conds.is_array()) _ctx.Fail("a list of conditions", conds);
            for (std::size_t i = 0; i < conds.size(); ++i) {
                // Rebuilt from base on each pass because the path still holds the parts of the
                // previous condition; the second condition of a state's first transition becomes
                // transitions, 0, conditions, 1.
                _ctx.fieldPath = base;
                _ctx.fieldPath.insert(_ctx.fieldPath.end(), {"conditions", IndexPathPart(i)});
                tr.conditions.push_back(ReadCondition(conds[i]));
            }
        }
        _ctx.fieldPath = base;
        // Without either, the transition would fire every frame and the state could never play.
        if (tr.conditions.empty() && !tr.hasExitTime) _ctx.Fail("conditions or an exit time on a transition", t);
        return tr;
    }

    AnimatorCondition ReadCondition(const json& c) {
        if (!c.is_object()) _ctx.Fail("a condition {\"parameter\", \"mode\", \"threshold\"}", c);
        CheckKnownKeys(c, {"parameter", "mode", "threshold"}, _ctx, "a condition");
        AnimatorCondition cond;
        _ctx.fieldPath.push_back("parameter");
        const json& p = JsonMember(c, "parameter");
        cond.parameter = p.is_string() ? _c->FindParameter(p.get<std::string>()) : -1;
        if (cond.parameter < 0) _ctx.Fail("the name of a parameter", p);
        const AnimatorParameterType type = _c->parameters[static_cast<std::size_t>(cond.parameter)].type;
        _ctx.fieldPath.back() = "mode";
        const json& m = JsonMember(c, "mode");
        // A missing mode means If, while a value that is not a string turns into a word no branch
        // accepts. For a number parameter the missing mode is then refused further down, since If
        // suits only bools and triggers.
        const std::string mode = m.is_string() ? m.get<std::string>() : (m.is_null() ? std::string("If") : std::string("?"));
        const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        if (mode == "If") cond.mode = AnimatorConditionMode::If;
        else if (mode == "IfNot" && type == AnimatorParameterType::Bool) cond.mode = AnimatorConditionMode::IfNot;
        else if (mode == "Greater" && !flag) cond.mode = AnimatorConditionMode::Greater;
        else if (mode == "Less" && !flag) cond.mode = AnimatorConditionMode::Less;
        else if (mode == "Equals" && type == AnimatorParameterType::Int) cond.mode = AnimatorConditionMode::Equals;
        else if (mode == "NotEqual" && type == AnimatorParameterType::Int) cond.mode = AnimatorConditionMode::NotEqual;
        else
            _ctx.Fail(type == AnimatorParameterType::Trigger ? "\"If\" for a trigger"
                      : type == AnimatorParameterType::Bool  ? "\"If\" or \"IfNot\" for a bool"
                      : type == AnimatorParameterType::Int   ? "\"Greater\", \"Less\", \"Equals\" or \"NotEqual\" for an int"
                                                             : "\"Greater\" or \"Less\" for a float",
                      m);
        if (cond.mode == AnimatorConditionMode::If && !flag) _ctx.Fail("a comparison mode for a number parameter", m);
        _ctx.fieldPath.back() = "threshold";
        const json& th = JsonMember(c, "threshold");
        // A number parameter must have a threshold. For a bool or trigger it is not read, even if
        // present, and cond.threshold stays 0.
        if (!flag) {
            if (!th.is_number()) _ctx.Fail("a number", th);
            cond.threshold = th.get<float>();
        }
        _ctx.fieldPath.pop_back();
        return cond;
    }

    const json& _doc;
    LoadContext _ctx;
    std::shared_ptr<AnimatorController> _c;
};

}  // namespace

// The file name only labels errors and becomes the asset's path; the controller's JSON comes from
// view, so a document built in memory works too.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
    return Parser(doc, file).Run();
}

void AnimatorController::RegisterLoader() {
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string& path) { return FromJson(ReadContentJson(path), path); });
}

namespace {
// The comma operator runs RegisterLoader for its effect and then yields true, which gives the
// constant a value to hold. Removing the constant as unused would drop this registration.
const bool controllerLoaderRegistered = (AnimatorController::RegisterLoader(), true);
}

}  // namespace engine
