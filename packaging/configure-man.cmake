# cmake -P: a translated man page with the version and the installed paths written in, as the English
# one gets them from configure_file. Arguments: IN OUT PROJECT_VERSION ORBVAULT_RESOURCES_FULL_DIR
# ORBVAULT_DOC_FULL_DIR.
configure_file(${IN} ${OUT} @ONLY)
# configure_file leaves an unchanged page as it was; its time must still say it is up to date.
file(TOUCH ${OUT})
