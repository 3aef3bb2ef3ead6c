// What the code under test traces while the log lives, from any thread.
#pragma once

#include "platform/kernel/Trace.h"

#include <mutex>
#include <string>
#include <vector>

class CTraceLog {
public:
    CTraceLog() {
        SetTraceSink([this](const std::string& strText) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(strText);
        });
    }
    ~CTraceLog() { SetTraceSink({}); }
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
