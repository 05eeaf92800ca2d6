/*
 * Prepares the process, builds the QApplication, then runs every test while a per-process
 * TestEnvironment lives.
 */
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareTestProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment environment;
    const int result = RUN_ALL_TESTS();
    return result;
}
