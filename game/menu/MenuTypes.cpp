// Component types of the title, menu and end screens, and their process-wide state.
void RegisterMenuTypes() {}
void ResetMenuState() {}
