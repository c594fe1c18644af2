/*
 * Puts an ad's main picture on a mesh renderer by extending the base's two picture-setting steps.
 * A press or a tap goes through AdClicked to the base's OnInteract.
 */
#include "kit/ads/ExampleOfRendererBasedAd.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "kit/ads/DynamicAdManager.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(ExampleOfRendererBasedAd, "ExampleOfRendererBasedAd")

void ExampleOfRendererBasedAd::Describe(host::TypeBuilder<ExampleOfRendererBasedAd>& b) {
  b.Base<DynamicAd>()
      .Field("renderer", &ExampleOfRendererBasedAd::renderer)
      .Field("textures", &ExampleOfRendererBasedAd::textures)
      .Message("OnMouseDown", &ExampleOfRendererBasedAd::OnMouseDown)
      .Message("OnTap", &ExampleOfRendererBasedAd::OnTap);
}

void ExampleOfRendererBasedAd::Start() {
  // The renderer has to be found before SetToDefaults, or the default picture would reach no
  // renderer. This replaces a value set in content.
  renderer = gameObject().GetComponent<host::MeshRenderer>();
  SetToDefaults();
}

void ExampleOfRendererBasedAd::SetToDefaults() {
  DynamicAd::SetToDefaults();
  if (renderer) renderer->mainTexture = defaultMainImage;
}

void ExampleOfRendererBasedAd::SetMainTexture(host::AssetRef<host::Picture> texture) {
  // Passed as a copy, since the renderer still needs the picture below.
  DynamicAd::SetMainTexture(texture);
  if (renderer) renderer->mainTexture = std::move(texture);
}

void ExampleOfRendererBasedAd::OnMouseDown() { AdClicked(); }

void ExampleOfRendererBasedAd::OnTap() { AdClicked(); }

void ExampleOfRendererBasedAd::AdClicked() {
  host::log::Info("CLick");
  OnInteract();
}

}  // namespace Tavrel::Lumbrix
