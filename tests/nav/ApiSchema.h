#pragma once
// Checks a request or an answer of the tax authority's API against its schema with xmllint.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace navtest {

inline QString apiSchemaPath() {
    return QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/nav/invoiceApi.xsd");
}

/// xmllint's complaints about `xml` against invoiceApi.xsd; empty when it validates.
inline QString apiSchemaErrors(const QByteArray& xml) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return QStringLiteral("cannot write");
    f.close();
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), apiSchemaPath(), path});
    if (!lint.waitForFinished(60000)) return QStringLiteral("xmllint did not finish");
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0) return {};
    return QString::fromUtf8(lint.readAll());
}

} // namespace navtest
