#pragma once
// A full disk, made without root and on any file system: while a FileSizeLimit stands, this
// process may not make any file longer than the limit. A write that would is cut short or fails
// with EFBIG ("File too large"), as a write to a full disk is cut short or fails with ENOSPC,
// instead of ending the process (SIGXFSZ is ignored meanwhile). The limit is the soft one and
// goes back to what it was when the object goes; the hard limit is never touched.
//
// Keep the scope to the writing under test and check the results after it: the test's own log
// may be a file too.
//
//   { FileSizeLimit full(10); saved = save(); }
//   QVERIFY(!saved);

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_read = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (!m_read)
            return;
        rlimit limited = m_old;
        limited.rlim_cur = m_old.rlim_max == RLIM_INFINITY || bytes < m_old.rlim_max ? bytes : m_old.rlim_max;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set (the test should then fail, not pass unchecked).
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_read = false;
    bool m_set = false;
};
