/*
 * Adds the public integer and float interfaces to a node kind given as the template argument,
 * which supplies the evaluation operations such as getInt and setFloat. The public methods take
 * the node map's lock, check access where a value is read or written, and then call into that
 * base. Both SetValue and fromText pass through checkRange before a value is handed on. valueText,
 * toText, fromText and checkRange take no lock themselves and expect the caller to hold it, as
 * Poll does for valueText.
 */
#pragma once

#include "CNodeMap.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace zv::GenApi {

// IInteger over the evaluation operations of a node kind. Every write is checked against the minimum, maximum and
// increment, whatever verify says: a value off the limits never reaches the device.
template <class Base> class CIntegerValue : public Base, public virtual IInteger
{
public:
    using Base::Base;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }

    void SetValue(int64_t value, bool verify = true) override
    {
        // Held from the access check to the write, so neither access mode nor limits can be
        // changed by another thread in between.
        CNodeMap::Lock lock(this->nodeMap());
        this->requireWritable();
        checkRange(value);
        this->setInt(value, verify);
    }
    int64_t GetValue(bool verify = false, bool ignoreCache = false) override
    {
        CNodeMap::Lock lock(this->nodeMap());
        this->requireReadable();
        // The value is read first and checked afterwards, so with verify a value off the limits
        // throws instead of being returned.
        const int64_t value = this->getInt(verify, ignoreCache);
        if (verify)
            checkRange(value);
        return value;
    }
    int64_t GetMin() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->getIntMin();
    }
    int64_t GetMax() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->getIntMax();
    }
    int64_t GetInc() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->getIntInc();
    }
    int64_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->representation();
    }
    gcstring GetUnit() const override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->unit();
    }
    std::string valueText(bool ignoreCache) override { return std::to_string(this->getInt(false, ignoreCache)); }

protected:
    // Lock held: throws OutOfRangeException for a value off minimum, maximum or increment.
    void checkRange(int64_t value)
    {
        const auto [min, max] = this->getIntRange();
        if (value < min || value > max)
            this->failRange("value " + std::to_string(value) + " outside " + std::to_string(min) + ".." +
                            std::to_string(max));
        // Steps count from the minimum, not from 0: with minimum 10 and increment 4, 18 passes (8
        // % 4 = 0) and 19 fails (9 % 4 = 1). An increment of 1 or less skips the test, which also
        // avoids a division by zero.
        const int64_t inc = this->getIntInc();
        // (value - min) in unsigned arithmetic: the difference of two 64-bit values fits 64 unsigned bits.
        if (inc > 1 && (static_cast<uint64_t>(value) - static_cast<uint64_t>(min)) % static_cast<uint64_t>(inc) != 0)
            this->failRange("value " + std::to_string(value) + " off the increment " + std::to_string(inc) + " from " +
                            std::to_string(min));
    }
    std::string toText(bool verify, bool ignoreCache) override
    {
        return formatInteger(this->getInt(verify, ignoreCache), this->representation());
    }
    void fromText(const std::string& valueText, bool verify) override
    {
        int64_t value = 0;
        // Text that does not parse throws before the range check, so nothing is written from it.
        if (!parseInteger(valueText, value))
            throw GenICam::InvalidArgumentException("Node '" + this->name() + "': '" + valueText + "' is no integer");
        checkRange(value);
        this->setInt(value, verify);
    }
};

// IFloat over the evaluation operations of a node kind; every write is checked against minimum and maximum.
template <class Base> class CFloatValue : public Base, public virtual IFloat
{
public:
    using Base::Base;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }

    void SetValue(double value, bool verify = true) override
    {
        CNodeMap::Lock lock(this->nodeMap());
        this->requireWritable();
        checkRange(value);
        this->setFloat(value, verify);
    }
    double GetValue(bool verify = false, bool ignoreCache = false) override
    {
        CNodeMap::Lock lock(this->nodeMap());
        this->requireReadable();
        // Here verify is only passed on; unlike the integer variant, no range check follows the
        // read.
        return this->getFloat(verify, ignoreCache);
    }
    double GetMin() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->getFloatMin();
    }
    double GetMax() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->getFloatMax();
    }
    bool HasInc() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        // Derived from the increment itself, so HasInc and GetInc cannot disagree when a node kind
        // overrides floatInc.
        return floatInc() > 0.0;
    }
    double GetInc() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return floatInc();
    }
    double_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->representation();
    }
    gcstring GetUnit() const override
    {
        CNodeMap::Lock lock(this->nodeMap());
        return this->unit();
    }
    std::string valueText(bool ignoreCache) override
    {
        char text[64];
        // 17 significant digits tell any two different finite doubles apart, so Poll, which
        // compares these texts, notices even the smallest change. std::to_string would print both
        // 1e-9 and 2e-9 as 0.000000. The longest result has 24 characters and fits the buffer.
        std::snprintf(text, sizeof(text), "%.17g", this->getFloat(false, ignoreCache));
        return text;
    }

protected:
    // Lock held: the increment, 0 for none.
    virtual double floatInc() { return 0.0; }
    void checkRange(double value)
    {
        // An end that is NaN bounds nothing.
        const auto [min, max] = this->getFloatRange();
        // NaN needs its own test, because both comparisons are false for it. Infinities fail
        // against the default limits, which are finite.
        if (std::isnan(value) || value < min || value > max)
            this->failRange("value " + std::to_string(value) + " outside " + std::to_string(min) + ".." +
                            std::to_string(max));
    }
    void fromText(const std::string& valueText, bool verify) override
    {
        double value = 0.0;
        // The text is parsed completely before the check and the write, so malformed input leaves
        // the node untouched.
        if (!parseFloat(valueText, value))
            throw GenICam::InvalidArgumentException("Node '" + this->name() + "': '" + valueText + "' is no number");
        checkRange(value);
        this->setFloat(value, verify);
    }
    // A float seen as an integer is truncated.
    int64_t doGetInt(bool verify, bool ignoreCache) override
    {
        // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        const double value = std::trunc(this->doGetFloat(verify, ignoreCache));
        // The lower end is included and the upper excluded: -2^63 fits into int64_t, 2^63 is one
        // too many. The largest int64_t has no exact double and would round up to 2^63, so it
        // cannot serve as the bound.
        if (!std::isfinite(value) || value < -9.223372036854775808e18 || value >= 9.223372036854775808e18)
            this->fail("value outside the 64-bit range");
        return static_cast<int64_t>(value);
    }
    // Without limits of its own, a node kind accepts the whole finite range of double.
    double doGetFloatMin() override { return -std::numeric_limits<double>::max(); }
    double doGetFloatMax() override { return std::numeric_limits<double>::max(); }
};

} // namespace zv::GenApi
