// Shared test entry: a headless QApplication for the tests that need one, and
// the database providers the program registers at its start.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
