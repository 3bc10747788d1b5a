/*
 * Owns one xcb connection to a named X display and the screen it names, and turns the ways xcb
 * reports trouble into Failure exceptions with readable messages. The constructor resolves the
 * display name, connects and finds the screen, disconnecting on every path that fails. check and
 * atoms work on requests already sent and collect their answers afterwards, so a batch of requests
 * costs one round trip. Connection errors and core X errors are put into words by the helpers
 * above the class.
 */
#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include "platform/Failure.h"

#include <QByteArray>

namespace {

// Maps a code from xcb_connection_has_error to a reason; codes not listed here, such as a plain
// socket error, get the default.
QString connectionProblem(int code)
{
    switch (code) {
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return QStringLiteral("the server lacks an extension this program needs");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return QStringLiteral("out of memory");
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return QStringLiteral("a request was longer than the server accepts");
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("that is not a valid display name");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("the display has no such screen");
    default:
        return QStringLiteral("no X server answers there, or it refused the connection");
    }
}

// Indexed by the core X error code, 1 to 17; 0 and codes past the table, as extensions use, are
// shown by number.
QString errorName(uint8_t code)
{
    static const char* const names[] = {
        "",          "BadRequest", "BadValue",         "BadWindow",   "BadPixmap",
        "BadAtom",   "BadCursor",  "BadFont",          "BadMatch",    "BadDrawable",
        "BadAccess", "BadAlloc",   "BadColormap",      "BadGContext", "BadIDChoice",
        "BadName",   "BadLength",  "BadImplementation"};
    if (code > 0 && code < std::size(names))
        return QLatin1String(names[code]);
    return QStringLiteral("error %1").arg(code);
}

// Sorts error codes by what a user can make of them; every code not listed falls under the
// default.
QString errorMeaning(uint8_t code)
{
    switch (code) {
    case XCB_ALLOC:
        return QStringLiteral("it is out of memory");
    case XCB_ACCESS:
        return QStringLiteral("access was denied");
    case XCB_LENGTH:
        return QStringLiteral("a request was too long");
    case XCB_MATCH:
    case XCB_VALUE:
        return QStringLiteral("it rejected a value");
    default:
        return QStringLiteral("a resource was missing or invalid");
    }
}

} // namespace

XcbConnection::XcbConnection(const QString& displayName)
{
    // An empty name falls back to $DISPLAY, and when both are empty the call fails before
    // xcb_connect is tried.
    m_name = displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    if (m_name.isEmpty())
        throw Failure(QStringLiteral("No X display to set the wallpaper on: DISPLAY is not set"));
    int screenNumber = 0;
    // xcb_connect sets screenNumber from the name, e.g. ":0.1" gives 1.
    m_connection = xcb_connect(m_name.toLocal8Bit().constData(), &screenNumber);
    if (const int problem = xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection); // xcb wants even a failed connection freed this way
        throw Failure(QStringLiteral("Cannot connect to the X display \"%1\": %2")
                          .arg(m_name, connectionProblem(problem)));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps through the setup's screens; a name asking for more screens than the server has leaves
    // rem at 0.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(m_connection);
        throw Failure(QStringLiteral("Cannot connect to the X display \"%1\": %2")
                          .arg(m_name, connectionProblem(XCB_CONN_CLOSED_INVALID_SCREEN)));
    }
    // Points into the setup data the connection owns, so it stays valid until the destructor
    // disconnects.
    m_screen = screens.data;
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

void XcbConnection::check(const QList<xcb_void_cookie_t>& requests, const QString& doing)
{
    // The first check costs one round trip; the later ones are already answered by then.
    XcbReply<xcb_generic_error_t> first;
    // Every cookie is checked, even after an error, so none is left waiting; only the first error
    // is reported.
    for (const xcb_void_cookie_t& request : requests) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, request));
        if (error && !first)
            first = std::move(error);
    }
    if (first)
        refused(std::move(first), doing);
    // Tested after the cookies, so a connection that broke is reported even when no request
    // returned an error.
    if (xcb_connection_has_error(m_connection))
        lost();
}

QList<xcb_atom_t> XcbConnection::atoms(std::initializer_list<const char*> names)
{
    // All intern requests go out before any reply is awaited, so the names cost one round trip;
    // the atoms come back in the order of `names`.
    QList<xcb_intern_atom_cookie_t> asked;
    for (const char* name : names)
        asked << xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name);
    QList<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t& cookie : asked)
        atoms << reply(xcb_intern_atom_reply, cookie, QStringLiteral("name a property"))->atom;
    return atoms;
}

void XcbConnection::refused(XcbReply<xcb_generic_error_t> error, const QString& doing) const
{
    // The message names the failed request by its major opcode.
    throw Failure(
        QStringLiteral("The X server of display \"%1\" refused to %2: %3 (%4, request %5)")
            .arg(m_name, doing, errorMeaning(error->error_code), errorName(error->error_code))
            .arg(error->major_code));
}

void XcbConnection::lost() const
{
    throw Failure(QStringLiteral("The connection to the X display \"%1\" was lost").arg(m_name));
}
