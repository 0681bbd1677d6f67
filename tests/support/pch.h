#pragma once
#include "../../src/pch.h"
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>
