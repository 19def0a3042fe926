#pragma once
#include <cstdint>
#include <string>

class ResId;

// A UTF-8 text. Numbers convert to decimal.
class String {
public:
    String() = default;
    String(const char* pStr) : maStr(pStr ? pStr : "") {}
    String(const std::string& r) : maStr(r) {}
    // Loads the text resource; empty when the manager is null or lacks the id.
    explicit String(const ResId& rId);
    explicit String(int nValue) : maStr(std::to_string(nValue)) {}
    explicit String(long nValue) : maStr(std::to_string(nValue)) {}
    explicit String(unsigned short nValue) : maStr(std::to_string(nValue)) {}

    String& operator+=(const String& r) {
        maStr += r.maStr;
        return *this;
    }
    String& operator+=(const char* p) {
        if (p)
            maStr += p;
        return *this;
    }
    friend String operator+(String a, const String& b) { return a += b; }
    friend bool operator==(const String& a, const String& b) { return a.maStr == b.maStr; }
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }

    const char* GetBuffer() const { return maStr.c_str(); }
    const std::string& str() const { return maStr; }
    size_t Len() const { return maStr.size(); } // in bytes
    bool IsEmpty() const { return maStr.empty(); }

private:
    std::string maStr;
};
