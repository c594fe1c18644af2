/*
 * Exposes a link's fields and its Launch message by name, and passes the address to SystemBrowser.
 */
#include "kit/web/OpenURL.h"

#include "kit/web/SystemBrowser.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(OpenURL, "OpenURL")

void OpenURL::Describe(host::TypeBuilder<OpenURL>& b) {
  b.Field("URL", &OpenURL::URL)
      .Field("pageTitle", &OpenURL::pageTitle)
      .Field("zipCodeRedirect", &OpenURL::zipCodeRedirect)
      .Field("raw", &OpenURL::raw)
      .Message("Launch", &OpenURL::Launch);
}

// The result is dropped because SystemBrowser already logs a refusal or failure.
void OpenURL::Launch() { (void)SystemBrowser::OpenURL(URL); }

}  // namespace Tavrel::Lumbrix
