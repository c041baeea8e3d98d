"""Converter of published force-field parameter sets (Tinker format) into
the program's parameter files."""
