/*
 * Keeps messages in the order they arrive and counts the two other events; the public fields let a
 * test compare them afterwards.
 */
#pragma once
#include "document/MapFile.h"

#include <string>
#include <vector>

// Collects what the map reader and writer report.
class Recorder : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void DocumentCleared() override { ++cleared; }
    void FormatChanged() override { ++formatChanges; }
    std::vector<std::string> messages;
    int cleared = 0;
    int formatChanges = 0;
};
