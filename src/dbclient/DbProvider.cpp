#include "dbclient/ProviderRegistry.h"

#include <map>
#include <mutex>

namespace {

// Written at start-up, read by every connect (some from worker threads).
struct ProviderRegistry {
    std::mutex lock;
    std::map<std::string, DbProviderFactory, std::less<>> factories;
};

ProviderRegistry& Registry() {
    static ProviderRegistry registry;
    return registry;
}

}  // namespace

void RegisterDbProvider(std::string name, DbProviderFactory factory) {
    ProviderRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    registry.factories.insert_or_assign(std::move(name), std::move(factory));
}

std::unique_ptr<DbSession> OpenDbSession(const DbLogin& login) {
    DbProviderFactory factory;
    std::string known;
    {
        ProviderRegistry& registry = Registry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        if (const auto found = registry.factories.find(login.provider); found != registry.factories.end())
            factory = found->second;
        for (const auto& entry : registry.factories) known += (known.empty() ? "" : ", ") + entry.first;
    }
    if (factory) return factory(login);
    throw DbProviderError("ORA-12538: TNS:no such protocol adapter (net service \"" + login.service +
                          "\" names provider \"" + login.provider + "\"; known providers: " + known + ")");
}

void DbCursor::RowTexts(std::span<std::u16string> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].clear();
        AppendText(static_cast<int>(i), out[i]);
    }
}

void DbCursor::BindText(int, std::optional<std::string_view>) {
    throw DbProviderError("ORA-01036: illegal variable name/number");
}
