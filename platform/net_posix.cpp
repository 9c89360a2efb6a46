// POSIX backend of the sockets (net.h).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net.h"

namespace {

// Every net_socket this backend hands out was widened from a non-negative int, so the cast back
// gives the same descriptor.
int fd_of(net_socket s) { return static_cast<int>(s); }

// Reads the current flags first, so that O_NONBLOCK is added to them rather than replacing them;
// it fails if either fcntl call fails.
bool make_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The address as the socket calls take it; returns its length.
socklen_t socket_address_of(const net_address& a, int port,
                            sockaddr_storage& out) {
  // Zeroing first leaves sin6_flowinfo, sin6_scope_id and any padding at 0 rather than
  // uninitialised.
  std::memset(&out, 0, sizeof out);
  if (a.v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<std::uint16_t>(port));
    std::memcpy(&in6->sin6_addr, a.bytes.data(), 16);
    return sizeof(sockaddr_in6);
  }
  auto* in4 = reinterpret_cast<sockaddr_in*>(&out);
  in4->sin_family = AF_INET;
  in4->sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&in4->sin_addr, a.bytes.data(), 4);
  return sizeof(sockaddr_in);
}

bool is_wildcard(const net_address& a) {
  for (std::size_t i = 0; i < (a.v6 ? 16u : 4u); ++i)
    if (a.bytes[i] != 0) return false;
  return true;
}

net_io io_fault() {
  net_io r;
  // EINTR is grouped with would-block, so a call interrupted by a signal is retried after the next
  // poll instead of ending the connection.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    r.again = true;
  else
    r.failed = true;
  return r;
}

}  // namespace

bool net_parse_address(const std::string& text, net_address& out) {
  // Resetting out first means a refused text leaves no stale bytes, v6 flag or text behind.
  out = net_address{};
  char spelled[INET6_ADDRSTRLEN] = {};
  // IPv4 is tried first. inet_pton takes only the full dotted-quad form, so "127.1", host names
  // and bracketed IPv6 are all refused; inet_ntop then gives the canonical spelling, turning
  // "0:0:0:0:0:0:0:1" into "::1".
  if (::inet_pton(AF_INET, text.c_str(), out.bytes.data()) == 1) {
    ::inet_ntop(AF_INET, out.bytes.data(), spelled, sizeof spelled);
  } else if (::inet_pton(AF_INET6, text.c_str(), out.bytes.data()) == 1) {
    out.v6 = true;
    ::inet_ntop(AF_INET6, out.bytes.data(), spelled, sizeof spelled);
  } else {
    return false;
  }
  out.text = spelled;
  return true;
}

net_socket net_listen(const net_address& address, int& port,
                      std::string& error) {
  // SOCK_CLOEXEC keeps the listener from passing into programs started with exec.
  const int fd =
      ::socket(address.v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return net_no_socket;
  }
  int yes = 1, no = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Only the IPv6 wildcard clears IPV6_V6ONLY, so "::" also accepts IPv4 connections as mapped
  // addresses; a specific IPv6 address keeps the system default.
  if (address.v6 && is_wildcard(address))
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
  sockaddr_storage where;
  const socklen_t length = socket_address_of(address, port, where);
  // The three steps run in order and stop at the first failure. strerror reads errno before close
  // can change it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 || !make_non_blocking(fd)) {
    error = std::strerror(errno);
    ::close(fd);
    return net_no_socket;
  }
  // getsockname reports the port actually bound, which differs from the request when port was 0.
  socklen_t taken_length = sizeof where;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &taken_length);
  // The port field lies at a different offset in each family, so the family chosen above decides
  // which struct is read.
  port = ntohs(address.v6 ? reinterpret_cast<sockaddr_in6*>(&where)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&where)->sin_port);
  return static_cast<net_socket>(fd);
}

net_socket net_accept(net_socket listener) {
  // Because the listener is non-blocking, an empty queue makes accept fail at once (EAGAIN), and
  // the function returns net_no_socket.
  const int fd = ::accept(fd_of(listener), nullptr, nullptr);
  if (fd < 0) return net_no_socket;
  // The new descriptor is not relied on to inherit the listener's O_NONBLOCK or close-on-exec
  // flag, so both are set here; if either cannot be set, the connection is dropped.
  if (!make_non_blocking(fd) || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    ::close(fd);
    return net_no_socket;
  }
  return static_cast<net_socket>(fd);
}

net_socket net_connect(const net_address& address, int port) {
  const int fd =
      ::socket(address.v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return net_no_socket;
  sockaddr_storage where;
  const socklen_t length = socket_address_of(address, port, where);
  // connect runs while the socket still blocks, so it returns only once connected or refused; the
  // socket is made non-blocking only after that.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
      !make_non_blocking(fd)) {
    ::close(fd);
    return net_no_socket;
  }
  return static_cast<net_socket>(fd);
}

net_io net_read(net_socket s, char* buffer, std::size_t size) {
  const ssize_t n = ::recv(fd_of(s), buffer, size, 0);
  if (n < 0) return io_fault();
  net_io r;
  r.bytes = static_cast<std::size_t>(n);
  // A 0-byte result means the peer's end only when room was offered; a read asked for 0 bytes also
  // returns 0 and must not read as closed.
  r.closed = n == 0 && size > 0;
  return r;
}

net_io net_write(net_socket s, const char* bytes, std::size_t size) {
  // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, which io_fault reports as
  // failed, instead of a signal.
  const ssize_t n = ::send(fd_of(s), bytes, size, MSG_NOSIGNAL);
  if (n < 0) return io_fault();
  net_io r;
  r.bytes = static_cast<std::size_t>(n);
  return r;
}

void net_shutdown_send(net_socket s) { ::shutdown(fd_of(s), SHUT_WR); }

void net_close(net_socket s) {
  if (s != net_no_socket) ::close(fd_of(s));
}

bool net_poll(std::vector<net_poll_item>& items, int timeout_ms) {
  std::vector<pollfd> fds(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    fds[i].fd = fd_of(items[i].socket);
    fds[i].events = static_cast<short>((items[i].want_read ? POLLIN : 0) |
                                       (items[i].want_write ? POLLOUT : 0));
    // Results are cleared before the poll, so when the poll fails every item reads as unready.
    items[i].readable = items[i].writable = false;
  }
  const int n = ::poll(fds.data(), fds.size(), timeout_ms);
  // An interrupted poll counts as success with nothing ready, so the caller simply polls again;
  // only other errors return false.
  if (n < 0) return errno == EINTR;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const short got = fds[i].revents;
    items[i].readable = (got & (POLLIN | POLLHUP | POLLERR)) != 0;
    items[i].writable = (got & (POLLOUT | POLLERR)) != 0;
  }
  return true;
}

bool net_open_waker(net_waker& w) {
  int ends[2];
  // Both ends are made non-blocking, so a wake into a full pipe returns at once rather than
  // stalling a signal handler.
  if (::pipe(ends) != 0) return false;
  for (const int fd : ends)
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || !make_non_blocking(fd)) {
      ::close(ends[0]);
      ::close(ends[1]);
      return false;
    }
  w.socket = static_cast<net_socket>(ends[0]);
  w.wake_end = static_cast<net_socket>(ends[1]);
  return true;
}

// Only write(2), which a signal handler may call; errno is kept for the
// code the signal interrupted. A full pipe is already readable.
void net_wake(const net_waker& w) {
  if (w.wake_end == net_no_socket) return;
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = ::write(fd_of(w.wake_end), &byte, 1);
  (void)written;
  errno = saved;
}

void net_close_waker(net_waker& w) {
  net_close(w.socket);
  net_close(w.wake_end);
  w = net_waker{};
}

std::string net_host_name() {
  char name[256] = {};
  // One byte is held back so that the buffer stays NUL-terminated even if a truncated name comes
  // without a terminator.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}
