// Returns once the program that owns a window has handled the input the X
// server sent it before: the window manager's ping, which the program
// answers as it reads it. Input read together with a ping is handled on the
// program's next turns, so the ping goes three times, each after the last
// answer. Fails after ten seconds without an answer.
//   program_sync WINDOW_ID

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 3;
constexpr auto Patience = std::chrono::seconds(10);

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

struct Ping {
  xcb_connection_t* connection;
  xcb_window_t root;
  xcb_window_t window;
  xcb_atom_t protocols;
  xcb_atom_t ping;
};

void Send(const Ping& ping, std::uint32_t stamp)
{
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = ping.window;
  message.type = ping.protocols;
  message.data.data32[0] = ping.ping;
  message.data.data32[1] = stamp;
  message.data.data32[2] = ping.window;
  xcb_send_event(ping.connection, 0, ping.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(ping.connection);
}

bool IsAnswer(const Ping& ping, const xcb_generic_event_t& event, std::uint32_t stamp)
{
  if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE)
    return false;
  const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
  return message.window == ping.root && message.data.data32[0] == ping.ping && message.data.data32[1] == stamp;
}

bool AwaitAnswer(const Ping& ping, std::uint32_t stamp)
{
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  pollfd descriptor{xcb_get_file_descriptor(ping.connection), POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    while (const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_poll_for_event(ping.connection)}) {
      if (IsAnswer(ping, *event, stamp))
        return true;
    }
    if (xcb_connection_has_error(ping.connection) != 0)
      return false;
    poll(&descriptor, 1, 100);
  }
  return false;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: program_sync WINDOW_ID\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "program_sync: no X server\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The program answers to the root window, for the window manager.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  const Ping ping{connection, root, static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0)),
      Atom(connection, "WM_PROTOCOLS"), Atom(connection, "_NET_WM_PING")};
  int status = 0;
  for (int round = 1; round <= Rounds && status == 0; ++round) {
    // Stamps of our own, apart from the window manager's server times.
    const auto stamp = static_cast<std::uint32_t>(getpid()) << 4 | static_cast<std::uint32_t>(round);
    Send(ping, stamp);
    if (!AwaitAnswer(ping, stamp)) {
      std::fprintf(stderr, "program_sync: window %s did not answer\n", argv[1]);
      status = 1;
    }
  }
  xcb_disconnect(connection);
  return status;
}
