// Anchor translation unit of the platform library.
