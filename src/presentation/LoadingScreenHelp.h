#pragma once
// The loading screen's rotating tips: a new tip, different from the one shown, every few seconds of
// game time. Tips are string-table keys, shown in the selected language.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class Text;
}  // namespace engine

namespace game {

class LoadingScreenHelp : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LoadingScreenHelp>& s);

    int _previousToolTipID = 1;
    int _toolTipID = 1;
    engine::Ref<engine::Text> _toolTipText;
    std::vector<std::string> _tips;
    float _currentTime = 0.0f;
    float _timeTillTipChanges = 3.0f;

    void Awake() override;
    void Update() override;

private:
    int Draw() const;
    void Show();
};

}  // namespace game
