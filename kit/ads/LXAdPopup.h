#pragma once
// LXAdPopup: the enlarged ad window any ad view can open through the manager: a picture, an
// optional description and a button that opens the sponsor link.

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace Tavrel::Lumbrix {

class OpenURL;
namespace UI {
class SimplePanel;
}

class LXAdPopup : public host::Component {
  HOST_COMPONENT(LXAdPopup)

 public:
  static void Describe(host::TypeBuilder<LXAdPopup>& b);

  host::Ref<UI::SimplePanel> popupPanel;
  host::Ref<host::RawImage> zoomImage;
  host::Ref<host::Text> descLabel;  // may be left out: the window then shows no text
  host::Ref<OpenURL> openURL;

  // Fills the window: picture, text (when there is a label) and the link the visit button opens.
  void Set(host::AssetRef<host::Picture> texture, const std::string& text, const std::string& _url);
  // Set, then show the window.
  void ShowAd(host::AssetRef<host::Picture> texture, const std::string& text, const std::string& _url);
  void Hide();
  // Bound to the window's visit button: opens the link in the system browser.
  void VisitLink_OnClick();
};

}  // namespace Tavrel::Lumbrix
