# Resources: pictures, sounds and music built from art/ into share/orbvault.
