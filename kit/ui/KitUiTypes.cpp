// Component types of the kit's panels, banners and badge popup, and their process-wide state.
namespace Tavrel::Lumbrix {
void RegisterKitUiTypes() {}
void ResetKitUiState() {}
}  // namespace Tavrel::Lumbrix
