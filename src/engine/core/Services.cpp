#include "engine/core/Services.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<ServiceInfo>& All() {
    static std::vector<ServiceInfo> services;
    return services;
}
std::vector<ServiceInfo*>& Installed() {
    static std::vector<ServiceInfo*> installed;
    return installed;
}
}  // namespace

bool RegisterService(ServiceInfo info) {
    All().push_back(std::move(info));
    return true;
}

void InstallServices(const ServiceContext& context) {
    auto& all = All();
    std::stable_sort(all.begin(), all.end(), [](const ServiceInfo& a, const ServiceInfo& b) { return a.order < b.order; });
    for (auto& s : all) {
        if (s.install) s.install(context);
        Installed().push_back(&s);
    }
}

void ShutdownServices() {
    auto& installed = Installed();
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if ((*it)->shutdown) (*it)->shutdown();
    installed.clear();
}

}  // namespace engine
