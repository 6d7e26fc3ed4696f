// Replaced by the vendor stand-in's sources.
