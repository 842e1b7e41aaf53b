# Sanitizer flags for the whole build (TOVRIN_SANITIZE).
