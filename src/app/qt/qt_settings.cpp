#include "app/qt/qt_settings.h"

#include "app/qt/qt_text.h"

namespace vorlim::qt {

QtSettings::QtSettings(const QString& file)
    : settings_(file.isEmpty()
                    ? std::make_unique<QSettings>(QStringLiteral("Vorlim"),
                                                  QStringLiteral("Vorlim Spritesheet Generator"))
                    : std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

// Paths are stored as Qt strings in the file system's encoding, so that any name survives.
std::optional<std::string> QtSettings::value(const std::string& key) const {
    const QVariant stored = settings_->value(toQString(key));
    if (!stored.isValid()) return std::nullopt;
    return pathFromQString(stored.toString());
}

void QtSettings::setValue(const std::string& key, const std::string& value) {
    settings_->setValue(toQString(key), pathToQString(value));
}

std::vector<std::string> QtSettings::list(const std::string& key) const {
    std::vector<std::string> values;
    for (const QString& value : settings_->value(toQString(key)).toStringList()) {
        values.push_back(pathFromQString(value));
    }
    return values;
}

void QtSettings::setList(const std::string& key, const std::vector<std::string>& values) {
    QStringList stored;
    for (const std::string& value : values) stored.append(pathToQString(value));
    settings_->setValue(toQString(key), stored);
}

}  // namespace vorlim::qt
