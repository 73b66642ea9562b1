/*
 * Converts texts and file names with a fresh converter per call, so nothing carries over between
 * calls. FileSystemName chains two steps: Windows-1250 bytes to Unicode, then Unicode to the file
 * system's encoding.
 */
#include "Encoding.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString ToQt(const std::string &text)
{
  QStringDecoder decode("windows-1250");
  return decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string FromQt(const QString &text)
{
  QStringEncoder encode("windows-1250");
  const QByteArray bytes = encode(text);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string ToFileSystem(const QString &path)
{
  return QFile::encodeName(path).toStdString();
}

QString FromFileSystem(const std::string &name)
{
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FileSystemName(const std::string &name)
{
  return ToFileSystem(ToQt(name));
}
