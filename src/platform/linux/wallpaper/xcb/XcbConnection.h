#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

struct XcbFree
{
    void operator()(void* pointer) const { std::free(pointer); }
};
// xcb hands out replies and errors allocated with malloc.
template<typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// One short-lived connection to an X display and its default screen, closed on destruction.
// Every failure throws Failure naming the display and the reason.
class XcbConnection
{
public:
    // An empty name means $DISPLAY.
    explicit XcbConnection(const QString& displayName);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    // The display as the user knows it, for messages.
    const QString& name() const { return m_name; }

    // Waits for the X server to process the requests and throws if one of them failed;
    // `doing` completes "The X server ... refused to ...".
    void check(const QList<xcb_void_cookie_t>& requests, const QString& doing);

    template<typename Reply, typename Cookie>
    XcbReply<Reply> reply(Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          Cookie cookie, const QString& doing)
    {
        xcb_generic_error_t* error = nullptr;
        XcbReply<Reply> answer(fetch(m_connection, cookie, &error));
        if (error)
            refused(XcbReply<xcb_generic_error_t>(error), doing);
        if (!answer)
            lost();
        return answer;
    }

    // Interns the names in one round trip.
    QList<xcb_atom_t> atoms(std::initializer_list<const char*> names);

private:
    [[noreturn]] void refused(XcbReply<xcb_generic_error_t> error, const QString& doing) const;
    [[noreturn]] void lost() const;

    QString m_name;
    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
};
