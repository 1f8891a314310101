// Filled in by the Qt platform.
