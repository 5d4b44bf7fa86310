// Shared test entry: a headless QApplication for the tests that need one, and,
// for the tests that log in (VELMO_TEST_PROVIDERS), the database providers the
// program registers at its start.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#ifdef VELMO_TEST_PROVIDERS
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#endif

int main(int argc, char** argv) {
#ifdef VELMO_TEST_PROVIDERS
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
#endif
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
