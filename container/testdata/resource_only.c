/* A module that exists only for its resources. */
int vell_resource_module_marker;
