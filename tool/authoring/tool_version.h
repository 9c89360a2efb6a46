#pragma once

// The tool's release, set once in the top-level CMakeLists.txt, and the
// commit the build was configured from ("unknown" outside a checkout). Both
// live in one generated unit, so a new commit recompiles that unit alone.
extern const char* const scenario_tool_version;
extern const char* const scenario_tool_commit;
