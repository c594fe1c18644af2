/*
 * Registers the link's address field and Launch message, and sends launches through the kit's
 * SystemBrowser, whose result is ignored.
 */
#include "kit/web/VisitWeblink.h"

#include "kit/web/SystemBrowser.h"

HOST_DEFINE_TYPE(VisitWeblink, "VisitWeblink")

void VisitWeblink::Describe(host::TypeBuilder<VisitWeblink>& b) {
  b.Field("link_url", &VisitWeblink::link_url).Message("Launch", &VisitWeblink::Launch);
}

void VisitWeblink::Launch() { (void)Tavrel::Lumbrix::SystemBrowser::OpenURL(link_url); }
