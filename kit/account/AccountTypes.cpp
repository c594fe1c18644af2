// Component types of the player record and the kit's localization, and their process-wide state.
namespace Tavrel::Lumbrix {
void RegisterAccountTypes() {}
void ResetAccountState() {}
}  // namespace Tavrel::Lumbrix
