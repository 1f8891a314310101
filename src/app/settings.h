#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlim {

// Values the editor keeps between runs, by key ("recentFiles", "folders/layout").
class Settings {
  public:
    virtual ~Settings() = default;
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const std::string& value) = 0;
    // Empty when the key was never set.
    virtual std::vector<std::string> list(const std::string& key) const = 0;
    virtual void setList(const std::string& key, const std::vector<std::string>& values) = 0;
};

// Settings that last as long as the object: for headless runs and tests.
class MemorySettings final : public Settings {
  public:
    std::optional<std::string> value(const std::string& key) const override {
        const auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void setValue(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    std::vector<std::string> list(const std::string& key) const override {
        const auto it = lists_.find(key);
        return it == lists_.end() ? std::vector<std::string>{} : it->second;
    }
    void setList(const std::string& key, const std::vector<std::string>& values) override {
        lists_[key] = values;
    }

  private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> lists_;
};

}  // namespace vorlim
