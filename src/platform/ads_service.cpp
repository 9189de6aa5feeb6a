/*
 * Maps each ads result to a fixed upper-case name through one overload per enum. Every overload
 * ends in the same "UNKNOWN" fallback, so a value outside its enum also gets a name.
 */
#include "platform/ads_service.h"

namespace casesim {

std::string_view toString(AdsInitError e) {
  switch (e) {
    case AdsInitError::InternalError:
      return "INTERNAL_ERROR";
    case AdsInitError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case AdsInitError::Unsupported:
      return "UNSUPPORTED";
    case AdsInitError::Unknown:
      // Unknown breaks out to the shared return instead of a default label, which lets compilers
      // warn when a new enumerator has no case.
      break;
  }
  return "UNKNOWN";
}

std::string_view toString(AdsLoadError e) {
  switch (e) {
    case AdsLoadError::Initializing:
      return "INITIALIZING";
    case AdsLoadError::NoFill:
      return "NO_FILL";
    case AdsLoadError::InternalError:
      return "INTERNAL_ERROR";
    case AdsLoadError::Timeout:
      return "TIMEOUT";
    case AdsLoadError::Unknown:
      break;
  }
  return "UNKNOWN";
}

std::string_view toString(AdsShowError e) {
  switch (e) {
    case AdsShowError::NotReady:
      return "NOT_READY";
    case AdsShowError::NotInitialized:
      return "NOT_INITIALIZED";
    case AdsShowError::InternalError:
      return "INTERNAL_ERROR";
    case AdsShowError::AlreadyShowing:
      return "ALREADY_SHOWING";
    case AdsShowError::Unknown:
      break;
  }
  return "UNKNOWN";
}

// Completed and Skipped are separate names, so a skipped ad can be told from one watched to its
// end.
std::string_view toString(AdsCompletion e) {
  switch (e) {
    case AdsCompletion::Completed:
      return "COMPLETED";
    case AdsCompletion::Skipped:
      return "SKIPPED";
    case AdsCompletion::Unknown:
      break;
  }
  return "UNKNOWN";
}

}  // namespace casesim
