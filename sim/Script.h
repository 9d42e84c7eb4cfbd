#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A script of NDUs for the simulator to send: one NDU per line in hex
// ("20 01 02 00 AA BB", spaces optional); empty lines and lines starting
// with # are skipped.
namespace Script {

bool load(const QString &path, QList<QByteArray> *ndus, QString *error);

} // namespace Script
