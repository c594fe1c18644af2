#pragma once
// ExampleOfRendererBasedAd: an ad drawn on a 3D object, its main picture as the main texture of
// the object's mesh renderer. A press on the object, or OnTap, opens the enlarged ad window.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/MeshRenderer.h"
#include "kit/ads/DynamicAd.h"

namespace Tavrel::Lumbrix {

class ExampleOfRendererBasedAd : public DynamicAd {
  HOST_COMPONENT(ExampleOfRendererBasedAd)

 public:
  static void Describe(host::TypeBuilder<ExampleOfRendererBasedAd>& b);

  host::Ref<host::MeshRenderer> renderer;  // taken from the same object when the view starts
  std::vector<host::AssetRef<host::Picture>> textures;  // kept for content; nothing reads it

  // The pointer pressed the object (delivered by name: "OnMouseDown").
  void OnMouseDown();
  void OnTap();
  // Logs the tap and opens the enlarged ad window.
  void AdClicked();

  void Start() override;
  void SetToDefaults() override;
  void SetMainTexture(host::AssetRef<host::Picture> texture) override;
};

}  // namespace Tavrel::Lumbrix
