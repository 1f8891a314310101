#pragma once

#include <QFile>
#include <QString>
#include <string>

// The program's strings are UTF-8; Qt's are UTF-16. They meet only here.
namespace vorlim::qt {

inline QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}

// File names go through the file system's encoding, so a name that is not valid UTF-8 still
// reaches the file it names.
inline QString pathToQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
inline std::string pathFromQString(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace vorlim::qt
