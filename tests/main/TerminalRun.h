// The tests' stand-in for a terminal: a console tool the main window starts
// as "terminal -e tool args..." runs here to its end.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/FormText.h"

// Runs args[1] with args[2...] and gives its output, standard error included.
inline std::string RunAsTerminal(const std::vector<std::u16string>& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList rest;
    for (std::size_t i = 2; i < args.size(); ++i) rest << QStr(args[i]);
    p.start(QStr(args[1]), rest);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.readAll().toStdString();
}
