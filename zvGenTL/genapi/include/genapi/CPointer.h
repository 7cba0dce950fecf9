#pragma once

#include <genapi/Interfaces.h>

namespace zv::GenApi {

// A borrowed interface pointer of a node, found by dynamic cast: empty for a null node or a node without the
// interface. Dereferencing an empty pointer throws LogicalErrorException.
template <class T> class CPointer
{
public:
    CPointer() = default;
    CPointer(T* pT) : m_pT(pT) {}
    template <class Other> CPointer(Other* pOther) : m_pT(dynamic_cast<T*>(pOther)) {}
    template <class Other> CPointer(const CPointer<Other>& other) : m_pT(dynamic_cast<T*>(other.get())) {}
    template <class Other> CPointer& operator=(Other* pOther)
    {
        m_pT = dynamic_cast<T*>(pOther);
        return *this;
    }

    T* operator->() const { return &operator*(); }
    T& operator*() const
    {
        if (m_pT == nullptr)
            throw GenICam::LogicalErrorException("NULL pointer dereferenced");
        return *m_pT;
    }
    operator T*() const { return m_pT; }
    T* get() const { return m_pT; }
    bool IsValid() const { return m_pT != nullptr; }
    explicit operator bool() const { return m_pT != nullptr; }

private:
    T* m_pT{nullptr};
};

using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CBooleanPtr = CPointer<IBoolean>;
using CCommandPtr = CPointer<ICommand>;
using CStringPtr = CPointer<IString>;
using CRegisterPtr = CPointer<IRegister>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CCategoryPtr = CPointer<ICategory>;
using CSelectorPtr = CPointer<ISelector>;
using CPortPtr = CPointer<IPort>;

} // namespace zv::GenApi
