#pragma once

// The main window's mouse pointer, which also serves as the busy flag.
class Pointer
{
public:
    enum Value { Default = 0, Hourglass = 11, Custom = 99 };

    virtual ~Pointer() = default;
    virtual int value() const = 0;
    virtual void set(int value) = 0;

    bool busy() const { return value() == Hourglass; }
};

// A pointer with no window behind it, for work done without one.
class PlainPointer final : public Pointer
{
public:
    int value() const override { return m_value; }
    void set(int value) override { m_value = value; }

private:
    int m_value = Default;
};
