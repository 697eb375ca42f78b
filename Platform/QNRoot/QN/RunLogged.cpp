/*
 * Runs a callable and turns what it throws into a log line; interruptions are caught first, as the
 * first matching handler wins, and logged only on request.
 */
#include <QN/RunLogged.hpp>

#include <exception>

#include <QN/Exceptions.hpp>

namespace QN::detail {

void RunLogged(const LogLine& failed, const std::function<void()>& run, Interruption interruption) {
  try {
    run();
  } catch (const InterruptedException& e) {
    if (interruption == Interruption::Logged) logger.Write(failed, e.what());
  } catch (const std::exception& e) {
    // A QN::QNException's what() is its message.
    logger.Write(failed, e.what());
  } catch (...) {
    logger.Write(failed, "an exception of a type that carries no message");
  }
}

}  // namespace QN::detail
