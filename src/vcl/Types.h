#pragma once

// The forms layer's own value types, in plain C++: text, sets of flags, the shift state that
// comes with mouse events, modal results and the enumerations of the form resources.

#include <functional>
#include <string>
#include <type_traits>

namespace vcl {

// Text in the forms layer's interface: UTF-8.
using String = std::string;

// The whole numbers from Low to High, both included.
struct TIntRange {
    int Low;
    int High;

    constexpr bool Contains(int value) const { return value >= Low && value <= High; }
};

// A set of the flags of enumeration Enum, whose values are distinct bits.
template <class Enum>
class TSet {
public:
    using enum_type = Enum;
    using Bits = std::underlying_type_t<Enum>;

    constexpr TSet() = default;
    constexpr TSet(Enum flag) : bits_(static_cast<Bits>(flag)) {} // NOLINT: a flag is a set

    constexpr bool testFlag(Enum flag) const
    {
        return (bits_ & static_cast<Bits>(flag)) == static_cast<Bits>(flag);
    }
    constexpr Bits bits() const { return bits_; }
    constexpr explicit operator bool() const { return bits_ != 0; }

    constexpr TSet& operator|=(TSet other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    constexpr TSet& operator&=(TSet other)
    {
        bits_ &= other.bits_;
        return *this;
    }
    friend constexpr TSet operator|(TSet a, TSet b) { return a |= b; }
    friend constexpr TSet operator&(TSet a, TSet b) { return a &= b; }
    friend constexpr bool operator==(TSet a, TSet b) = default;

private:
    Bits bits_ = 0;
};

enum TShiftStateFlag : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
};
using TShiftState = TSet<TShiftStateFlag>;
constexpr TShiftState operator|(TShiftStateFlag a, TShiftStateFlag b)
{
    return TShiftState(a) | b;
}

// What sends an event: every component of a form, and the form itself.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

enum class TFormBorderStyle { bsSizeable, bsSingle };

enum TBorderIcon : unsigned { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
using TBorderIcons = TSet<TBorderIcon>;
constexpr TBorderIcons operator|(TBorderIcon a, TBorderIcon b)
{
    return TBorderIcons(a) | b;
}

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// The system colours the layouts name; they follow the look's palette.
enum class TColor { clBtnFace, clWindowText };

enum TFontStyle : unsigned { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
using TFontStyles = TSet<TFontStyle>;

enum class TFontCharset { DEFAULT_CHARSET, RUSSIAN_CHARSET };

} // namespace vcl
