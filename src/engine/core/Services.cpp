/*
 * Collects service descriptions during static initialisation, then drives them through prefetch,
 * install, stepped loading and shutdown. InstallServices sorts the collected list and records a
 * pointer to each entry in install order; StepServiceLoading walks those pointers until every
 * stepped service has reported 1, and ShutdownServices walks them backwards. Registration must be
 * over before installing, because growing the list would move the entries those pointers refer to.
 */
#include "engine/core/Services.h"

#include <algorithm>
#include <vector>

#include "engine/core/LaunchTimeline.h"

namespace engine {

namespace {
std::vector<ServiceInfo>& All() {
    // Built on first use, because services register from static initialisers whose order across
    // source files is not fixed.
    static std::vector<ServiceInfo> services;
    return services;
}
std::vector<ServiceInfo*>& Installed() {
    static std::vector<ServiceInfo*> installed;
    return installed;
}
std::vector<ServiceInfo*>& Ready() {  // of the installed ones that load in steps
    static std::vector<ServiceInfo*> ready;
    return ready;
}
}  // namespace

bool RegisterService(ServiceInfo info) {
    All().push_back(std::move(info));
    return true;
}

void PrefetchServices(const std::string& contentRoot) {
    for (auto& s : All())
        if (s.prefetch) s.prefetch(contentRoot);
}

void InstallServices(const ServiceContext& context) {
    auto& all = All();
    std::stable_sort(all.begin(), all.end(), [](const ServiceInfo& a, const ServiceInfo& b) { return a.order < b.order; });
    for (auto& s : all) {
        if (s.install) s.install(context);
        LaunchTimeline::Mark(s.name);
        Installed().push_back(&s);
    }
}

float StepServiceLoading() {
    std::vector<ServiceInfo*> loading;
    for (ServiceInfo* s : Installed())
        if (s->stepLoading) loading.push_back(s);
    // Services load one after another, one piece per call: the one that just became ready ends the call.
    auto& ready = Ready();
    for (std::size_t i = 0; i < loading.size(); ++i) {
        if (std::find(ready.begin(), ready.end(), loading[i]) != ready.end()) continue;
        const float p = std::clamp(loading[i]->stepLoading(), 0.0f, 1.0f);
        if (p >= 1.0f) ready.push_back(loading[i]);
        // With four loading services, the second at 0.5 gives (1 + 0.5) / 4 = 0.375.
        return (static_cast<float>(i) + p) / static_cast<float>(loading.size());
    }
    return 1.0f;
}

void ShutdownServices() {
    auto& installed = Installed();
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if ((*it)->shutdown) (*it)->shutdown();
    installed.clear();
    Ready().clear();
}

}  // namespace engine
