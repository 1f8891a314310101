#pragma once

#include <QSettings>
#include <memory>

#include "app/settings.h"

namespace vorlim::qt {

// Settings kept by QSettings: the user's own settings file, or `file` (an INI file) when given.
class QtSettings final : public Settings {
  public:
    explicit QtSettings(const QString& file);

    std::optional<std::string> value(const std::string& key) const override;
    void setValue(const std::string& key, const std::string& value) override;
    std::vector<std::string> list(const std::string& key) const override;
    void setList(const std::string& key, const std::vector<std::string>& values) override;

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vorlim::qt
