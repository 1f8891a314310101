// Filled in by the application layer.
